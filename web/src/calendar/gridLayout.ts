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

export function computeGridLayout(events: readonly Event[], days: readonly number[], fns: LayoutFns): GridLayout {
  if (days.length === 0) return { lanes: [], laneCount: 0, columns: [] };
  const first = days[0]!;
  const end = nextDayStart(days[days.length - 1]!);
  const shown = events.filter((e) => e.start < end && (e.end > first || e.start >= first));
  const lanes = fns.allDayLanes(shown, first, days.length, false);
  const timed = shown.filter((e) => !e.allDay && !inAllDayRow(e));
  return {
    lanes,
    laneCount: lanes.reduce((n, item) => Math.max(n, item.lane + 1), 0),
    columns: days.map((day) => fns.layoutDay(timed, day)),
  };
}

/** One cached layout, kept while the events list is the same object and the days the same values. */
export function createGridLayout(fns: LayoutFns = { layoutDay, allDayLanes }) {
  let last: { events: readonly Event[]; key: string; layout: GridLayout } | undefined;
  return (events: readonly Event[], days: readonly number[]): GridLayout => {
    const key = days.join(",");
    if (last && last.events === events && last.key === key) return last.layout;
    const layout = computeGridLayout(events, days, fns);
    last = { events, key, layout };
    return layout;
  };
}
