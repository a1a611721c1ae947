// Arithmetic of the pointer gestures of the time grid: moving and resizing
// event blocks, and creating an event by a click or a drag on empty time.
// Minutes are minutes after a day's local midnight.
import { atMinutes, MINUTE, minutesOfDay, nextDayStart, startOfDay } from "../i18n/dates";
import type { Event } from "../model/records";

export const snapStep = 15;
export const latestMoveStart = 1425;
export const shortestResize = 15;
export const dragThresholdPx = 5;
export const createThresholdMinutes = 6;
export const clickSlot = 30;
export const clickLength = 60;
export const minPreviewPx = 16;

export function snap(minute: number): number {
  return Math.round(minute / snapStep) * snapStep;
}

/** A press becomes a drag once the pointer has travelled more than 5 px (horizontal plus vertical). */
export function dragStarted(dx: number, dy: number): boolean {
  return Math.abs(dx) + Math.abs(dy) > dragThresholdPx;
}

/** The day column under a horizontal position; left of the first counts as the first, beyond the last as the last. */
export function columnAt(x: number, columns: readonly { left: number; width: number }[]): number {
  for (let i = 0; i < columns.length; i++) {
    const { left, width } = columns[i]!;
    if (x < left + width) return i;
  }
  return Math.max(0, columns.length - 1);
}

export function minuteAt(y: number, columnTop: number, hourHeight: number): number {
  return ((y - columnTop) / hourHeight) * 60;
}

/** How far below the block's visible start the pointer grabbed it, in minutes. */
export function grabOffset(minute: number, event: Pick<Event, "start">, columnDay: number): number {
  return minute - minutesOfDay(Math.max(event.start, startOfDay(columnDay)));
}

export interface Times {
  start: number;
  end: number;
}

/** Move: the grabbed point follows the pointer in 15-minute steps; the duration stays. */
export function movedTimes(event: Times, columnDay: number, minute: number, offset: number): Times {
  const startMinute = Math.min(latestMoveStart, Math.max(0, snap(minute - offset)));
  const start = atMinutes(columnDay, startMinute);
  return { start, end: start + (event.end - event.start) };
}

/**
 * Resize: the end follows the pointer in 15-minute steps within the pressed
 * block's day, at most to its next midnight and never closer than 15 minutes
 * to the start. A block continued from the previous day is resized on its own
 * day, not on the start's.
 */
export function resizedEnd(event: Times, pressedDay: number, minute: number): number {
  const endMinute = Math.min(1440, snap(minute));
  const day = startOfDay(pressedDay);
  if (day === startOfDay(event.start)) {
    return atMinutes(day, Math.max(minutesOfDay(event.start) + shortestResize, endMinute));
  }
  return Math.max(atMinutes(day, Math.max(0, endMinute)), event.start + shortestResize * MINUTE);
}

export function clampMinute(minute: number): number {
  return Math.min(1440, Math.max(0, minute));
}

/** The creation ghost once the pointer has moved more than 6 grid minutes from the press, else null. */
export function creationGhost(pressMinute: number, minute: number): { startMinute: number; endMinute: number } | null {
  const a = clampMinute(pressMinute);
  const b = clampMinute(minute);
  if (Math.abs(b - a) <= createThresholdMinutes) return null;
  // The ghost stays inside the day even when both ends snap to midnight.
  const startMinute = Math.min(latestMoveStart, snap(Math.min(a, b)));
  return { startMinute, endMinute: Math.max(snap(Math.max(a, b)), startMinute + snapStep) };
}

/** A click on empty time: the half hour under the pointer, 60 minutes, ending by the next midnight. */
export function clickDraftTimes(day: number, minute: number): Times {
  const startMinute = Math.min(1440 - clickSlot, Math.floor(clampMinute(minute) / clickSlot) * clickSlot);
  return { start: atMinutes(day, startMinute), end: atMinutes(day, Math.min(1440, startMinute + clickLength)) };
}

export function ghostDraftTimes(day: number, ghost: { startMinute: number; endMinute: number }): Times {
  return { start: atMinutes(day, ghost.startMinute), end: atMinutes(day, ghost.endMinute) };
}

export interface PreviewPart {
  /** Index of the shown day. */
  day: number;
  top: number;
  minutes: number;
  start: number;
  end: number;
}

/** The parts of new times inside each shown day, for the drag preview. */
export function previewParts(times: Times, days: readonly number[]): PreviewPart[] {
  const parts: PreviewPart[] = [];
  days.forEach((dayStart, day) => {
    const dayEnd = nextDayStart(dayStart);
    if (!(times.end > dayStart) || !(times.start < dayEnd)) return;
    const start = Math.max(times.start, dayStart);
    const end = Math.min(times.end, dayEnd);
    const top = start <= dayStart ? 0 : minutesOfDay(start);
    const bottom = end >= dayEnd ? 1440 : minutesOfDay(end);
    parts.push({ day, top, minutes: Math.max(0, bottom - top), start, end });
  });
  return parts;
}

export function previewHeightPx(minutes: number, hourHeight: number): number {
  return Math.max(minPreviewPx, (minutes / 60) * hourHeight);
}
