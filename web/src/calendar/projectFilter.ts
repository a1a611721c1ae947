/** Clicking the filtered project again clears the filter. */
export function toggledFilter(current: string | null, projectId: string): string | null {
  return current === projectId ? null : projectId;
}
