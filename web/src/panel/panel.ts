// What the right panel shows: the next meeting, today's load, the forecast's
// strips and the unread mail. React-free.
import { findConflicts } from "../calendar/layout";
import { atMinutes, dateKey, MINUTE, nextDayStart, parseDateKey, startOfDay } from "../i18n/dates";
import { durationText } from "../i18n/format";
import { translate } from "../i18n/translate";
import { mergeIntervals, type Interval } from "../model/freeSlots";
import { countsAsBusy } from "../model/events";
import type { Event } from "../model/records";
import { currentAndUpcoming } from "../reminders/upcoming";
import type { UnreadCount, Weather } from "../store/records";
import type { Settings } from "../store/settings";

export interface NextMeeting {
  event: Event;
  running: boolean;
  /** It starts at or after the coming midnight. */
  laterDay: boolean;
  /** Minutes until it ends (running) or starts, rounded up. */
  minutesLeft: number;
  /** While one runs: the next one, when it starts before the coming midnight. */
  after: Event | undefined;
}

/** Over events in start order, as the visible events come. */
export function nextMeeting(events: readonly Event[], now: number, settings: Pick<Settings, "sources">): NextMeeting | undefined {
  const { current, upcoming } = currentAndUpcoming(events, now, settings);
  const event = current ?? upcoming;
  if (!event) return undefined;
  const midnight = nextDayStart(now);
  const running = event === current;
  return {
    event,
    running,
    laterDay: !running && event.start >= midnight,
    minutesLeft: Math.ceil(((running ? event.end : event.start) - now) / MINUTE),
    after: running && upcoming && upcoming.start < midnight ? upcoming : undefined,
  };
}

export interface TodayFigures {
  workDay: boolean;
  /** Timed busy events of today. */
  meetings: Event[];
  busyMinutes: number;
  freeMinutes: number;
  /** Event id to the meetings it overlaps. */
  conflicts: Map<string, Event[]>;
  overlaps: number;
  /** Today's events that have not ended: all-day first, then by start. */
  rest: Event[];
}

type TodaySettings = Pick<Settings, "sources" | "workStart" | "workEnd" | "workDays">;

export function todayFigures(events: readonly Event[], now: number, settings: TodaySettings): TodayFigures {
  const dayStart = startOfDay(now);
  const dayEnd = nextDayStart(now);
  const today = events.filter((e) => e.start < dayEnd && e.end > dayStart);
  const meetings = today.filter((e) => !e.allDay && countsAsBusy(e, settings));
  const workFrom = atMinutes(dayStart, settings.workStart);
  const workTo = atMinutes(dayStart, settings.workEnd);
  const clipped: Interval[] = [];
  for (const m of meetings) {
    const start = Math.max(m.start, workFrom);
    const end = Math.min(m.end, workTo);
    if (end > start) clipped.push({ start, end });
  }
  const busyMinutes = mergeIntervals(clipped).reduce((sum, i) => sum + (i.end - i.start) / MINUTE, 0);
  const workDay = settings.workDays.includes(new Date(now).getDay());
  const freeMinutes = workDay ? Math.max(0, settings.workEnd - settings.workStart - busyMinutes) : 0;
  const conflicts = findConflicts(meetings, () => true);
  let links = 0;
  for (const list of conflicts.values()) links += list.length;
  const rest = today
    .filter((e) => e.end > now)
    .sort((a, b) => (a.allDay === b.allDay ? a.start - b.start : a.allDay ? -1 : 1));
  return { workDay, meetings, busyMinutes, freeMinutes, conflicts, overlaps: links / 2, rest };
}

/** The Today section's summary line. */
export function todaySummary(figures: TodayFigures): string {
  const n = figures.meetings.length;
  if (figures.workDay) {
    const h = durationText(figures.busyMinutes);
    const f = durationText(figures.freeMinutes);
    return n === 1 ? translate("panel.todayStats1", { h, f }) : translate("panel.todayStats", { n, h, f });
  }
  if (n > 1) return translate("panel.todayOff", { n });
  return translate(n === 1 ? "panel.todayOff1" : "panel.dayOff");
}

export type HourlyEntry = Weather["hourly"][number] & { isDay: boolean };

/** The forecast hours from 30 minutes ago on, at most twelve; day from 07:00 to 19:59 local time. */
export function hourlyStrip(hourly: Weather["hourly"], now: number): HourlyEntry[] {
  return hourly
    .filter((h) => h.time >= now - 30 * MINUTE)
    .slice(0, 12)
    .map((h) => {
      const hour = new Date(h.time).getHours();
      return { ...h, isDay: hour >= 7 && hour <= 19 };
    });
}

export interface DayRow {
  date: string;
  /** "Hoje" or the weekday's first three characters. */
  label: string;
  /** Where the coloured part starts and how wide it is, as shares of the bar. */
  left: number;
  width: number;
}

/** One row per forecast day, its range placed on the span of the whole week. */
export function dayRows(daily: Weather["daily"], now: number, weekday: (day: number) => string): DayRow[] {
  if (daily.length === 0) return [];
  const lowest = Math.min(...daily.map((d) => d.min));
  const highest = Math.max(...daily.map((d) => d.max));
  const span = Math.max(1, highest - lowest);
  const today = dateKey(now);
  return daily.map((d) => ({
    date: d.date,
    label: d.date === today ? translate("panel.today") : weekday(parseDateKey(d.date)).slice(0, 3),
    left: (d.min - lowest) / span,
    width: Math.max(0.06, (d.max - d.min) / span),
  }));
}

/** The unread counts of the enabled sources, in settings order. */
export function unreadEntries(settings: Pick<Settings, "sources">, unread: Readonly<Record<string, UnreadCount[]>>): UnreadCount[] {
  return settings.sources.filter((s) => s.enabled).flatMap((s) => unread[s.id] ?? []);
}
