/** Colours compared without regard to case ("#4f6bed" is "#4F6BED"). */
export function sameColor(a: string | null | undefined, b: string | null | undefined): boolean {
  return typeof a === "string" && typeof b === "string" && a.toLowerCase() === b.toLowerCase();
}
