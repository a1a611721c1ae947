// How an event block of the time grid is placed and which looks it takes.
import type { Event } from "../model/records";
import type { LayoutItem } from "./layout";

export const minBlockPx = 18;
export const shortBelowPx = 34;
export const locationAbovePx = 58;

export interface BlockBox {
  top: number;
  height: number;
  /** Fractions of the column width; the renderer adds the pixel insets. */
  left: number;
  width: number;
  zIndex: number;
  short: boolean;
  roomForLocation: boolean;
}

export function blockBox(item: LayoutItem, hourHeight: number): BlockBox {
  const drawn = Math.max((item.height / 60) * hourHeight, minBlockPx);
  return {
    top: (item.top / 60) * hourHeight,
    height: drawn - 2,
    left: item.col / item.cols,
    width: item.span / item.cols,
    zIndex: 2 + item.col,
    short: drawn < shortBelowPx,
    roomForLocation: drawn > locationAbovePx,
  };
}

/** The location line: only a place, not a link. */
export function locationLine(event: Pick<Event, "location">): string | undefined {
  const text = event.location?.trim();
  if (!text || /^https?:\/\//i.test(text)) return undefined;
  return text;
}

export interface BlockFlags {
  now: number;
  short: boolean;
  selected: boolean;
  dragging: boolean;
  movable: boolean;
}

export function blockClasses(event: Event, flags: BlockFlags): string[] {
  const classes = ["ev-block"];
  const add = (on: unknown, name: string) => on && classes.push(name);
  add(flags.short, "is-short");
  add(event.end < flags.now, "is-past");
  add(event.myStatus === "declined", "is-declined");
  add(event.status === "tentative" || event.myStatus === "tentative" || event.myStatus === "needsAction", "is-tentative");
  add(event.busy === false, "is-free");
  add(event.kind === "focus", "is-focus");
  add(event.myStatus === "needsAction", "is-pending");
  add(event.start <= flags.now && event.end > flags.now, "is-now");
  add(flags.selected, "is-selected");
  add(flags.dragging, "is-dragging");
  add(flags.movable, "is-movable");
  return classes;
}

/** Movable blocks carry the resize strip unless they continue into the next day. */
export function hasResizeStrip(item: Pick<LayoutItem, "continuesAfter">, movable: boolean): boolean {
  return movable && !item.continuesAfter;
}
