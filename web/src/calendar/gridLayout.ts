// The time grid's layout for a set of shown days. The events are cut to those
// days first; lanes and day layouts are recomputed only when the events list
// or the shown days change, so redrawing for the current-time line is free.
import { nextDayStart } from "../i18n/dates";
import type { Event } from "../model/records";
import { allDayLanes, inAllDayRow, layoutDay, type LaneItem, type LayoutItem } from "./layout";

export interface GridLayout {
  lanes: LaneItem[];
  laneCount: number;
  /** Layout items of each shown day, in the order of the days. */
  columns: LayoutItem[][];
}

export interface LayoutFns {
  layoutDay: typeof layoutDay;
  allDayLanes: typeof allDayLanes;
}

/** The events that touch the shown days, in the list's order. */
function shownEvents(events: readonly Event[], days: readonly number[]): Event[] {
  if (days.length === 0) return [];
  const first = days[0]!;
  const end = nextDayStart(days[days.length - 1]!);
  return events.filter((e) => e.start < end && (e.end > first || e.start >= first));
}

export function computeGridLayout(events: readonly Event[], days: readonly number[], fns: LayoutFns): GridLayout {
  return layoutShown(shownEvents(events, days), days, fns);
}

function layoutShown(shown: readonly Event[], days: readonly number[], fns: LayoutFns): GridLayout {
  if (days.length === 0) return { lanes: [], laneCount: 0, columns: [] };
  const first = days[0]!;
  const lanes = fns.allDayLanes(shown, first, days.length, false);
  const timed = shown.filter((e) => !e.allDay && !inAllDayRow(e));
  return {
    lanes,
    laneCount: lanes.reduce((n, item) => Math.max(n, item.lane + 1), 0),
    columns: days.map((day) => fns.layoutDay(timed, day)),
  };
}

function sameEvents(a: readonly Event[], b: readonly Event[]): boolean {
  return a.length === b.length && a.every((event, i) => event === b[i]);
}

/**
 * One cached layout, kept while the days are the same values and the events
 * on them the same records: a new list that changed only other days (more of
 * the cache read, a synchronisation elsewhere) keeps every block as it is.
 */
export function createGridLayout(fns: LayoutFns = { layoutDay, allDayLanes }) {
  let last: { events: readonly Event[]; shown: readonly Event[]; key: string; layout: GridLayout } | undefined;
  return (events: readonly Event[], days: readonly number[]): GridLayout => {
    const key = days.join(",");
    if (last && last.key === key && last.events === events) return last.layout;
    const shown = shownEvents(events, days);
    if (last && last.key === key && sameEvents(last.shown, shown)) {
      last = { ...last, events };
      return last.layout;
    }
    const layout = layoutShown(shown, days, fns);
    last = { events, shown, key, layout };
    return layout;
  };
}
