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

/** One text line of a block: 12 px text at line height 1.25 (the style sheet's `.ev-block`). */
export const blockLinePx = 15;
/** The vertical padding of a tall block, top and bottom together. */
export const blockPaddingPx = 2;
export const maxTitleLines = 3;

/**
 * How many lines the title of a tall block may take: those that fit above the time line and, when it
 * shows, the location line; at least one, at most three.
 */
export function titleLines(box: Pick<BlockBox, "height">, withLocation: boolean): number {
  const lines = Math.floor((box.height - blockPaddingPx) / blockLinePx);
  return Math.max(1, Math.min(maxTitleLines, lines - 1 - (withLocation ? 1 : 0)));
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

/** Where the event stands against the clock, as far as its block's look goes. */
export function timePhase(event: Pick<Event, "start" | "end">, now: number): "past" | "now" | "future" {
  if (event.end < now) return "past";
  return event.start <= now && event.end > now ? "now" : "future";
}

/** Whether two layout items draw the same block. */
export function sameBlockItem(a: LayoutItem, b: LayoutItem): boolean {
  return (
    a === b ||
    (a.event === b.event &&
      a.top === b.top &&
      a.height === b.height &&
      a.col === b.col &&
      a.cols === b.cols &&
      a.span === b.span &&
      a.continuesBefore === b.continuesBefore &&
      a.continuesAfter === b.continuesAfter)
  );
}
