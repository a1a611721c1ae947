// The texts of reminders: the when-text, the reminder toast, the morning brief
// and the notification-area menu.
import { MINUTE, nextDayStart } from "../i18n/dates";
import { durationText, formatTime, formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { ToastRequest, TrayUpdate } from "../bridge/types";
import { calendarOf, countsAsBusy, eventColor } from "../model/events";
import type { Event } from "../model/records";
import type { Settings } from "../store/settings";
import type { ActiveReminder } from "./types";
import { currentAndUpcoming, nextJoinable } from "./upcoming";

export function titleOrUntitled(title: string | undefined): string {
  return title && title.trim() !== "" ? title : translate("ev.untitled");
}

/** "em 5 min", "a começar agora" or "começou há 3 min". */
export function reminderWhen(start: number, now: number): string {
  const minutes = Math.round((start - now) / MINUTE);
  if (minutes > 0) return translate("rem.inMin", { n: minutes });
  if (minutes < 0) return translate("rem.started", { n: -minutes });
  return translate("rem.now");
}

export function activeReminderOf(event: Event, settings: Settings): ActiveReminder {
  const reminder: ActiveReminder = {
    eventId: event.id,
    title: titleOrUntitled(event.title),
    start: event.start,
    end: event.end,
    allDay: event.allDay,
    color: eventColor(event, settings),
  };
  if (event.meetingUrl) reminder.meetingUrl = event.meetingUrl;
  if (event.meetingProvider) reminder.meetingProvider = event.meetingProvider;
  if (event.location) reminder.location = event.location;
  const calendarName = calendarOf(event, settings.sources)?.name;
  if (calendarName) reminder.calendarName = calendarName;
  return reminder;
}

export function reminderToast(reminder: ActiveReminder, settings: Settings, now: number): ToastRequest {
  const time = reminder.allDay ? translate("view.allDay") : formatTimeRange(reminder.start, reminder.end);
  const when = reminder.allDay ? "" : reminderWhen(reminder.start, now);
  let first = translate("rem.toastBody", { time, when });
  if (first.endsWith(", ")) first = first.slice(0, -2);
  const second = reminder.meetingProvider || reminder.location;
  const toast: ToastRequest = {
    title: reminder.title,
    body: second ? `${first}\n${second}` : first,
    joinLabel: translate("panel.join"),
    openLabel: translate("panel.open"),
    eventId: reminder.eventId,
    silent: !settings.reminders.sound,
    persistent: settings.reminders.persistentToast,
  };
  if (reminder.meetingUrl) toast.joinUrl = reminder.meetingUrl;
  return toast;
}

/** Meetings counted by the brief start no earlier than this before now. */
export const briefLookBack = 30 * MINUTE;

/**
 * The morning brief: the day's timed, busy events from half an hour ago to the
 * next local midnight, with their minutes cut at that midnight.
 */
export function morningBrief(events: readonly Event[], now: number, settings: Settings): ToastRequest {
  // The next calendar day's start, which is not 24 hours on a clock-change day.
  const limit = nextDayStart(now);
  const from = now - briefLookBack;
  let count = 0;
  let busy = 0;
  let first: Event | undefined;
  for (const event of events) {
    if (event.start >= limit) break;
    if (event.allDay || event.start < from || !countsAsBusy(event, settings)) continue;
    count++;
    first ??= event;
    busy += Math.max(0, Math.min(event.end, limit) - event.start) / MINUTE;
  }
  const body = first
    ? translate("rem.briefBody", {
        n: count,
        h: durationText(busy),
        t: formatTime(first.start),
        title: titleOrUntitled(first.title),
      })
    : translate("rem.briefEmpty");
  return { title: translate("rem.briefTitle"), body, openLabel: translate("panel.open"), silent: true };
}

/** The first n characters (code points, so a pair is never cut). */
function firstChars(text: string, n: number): string {
  const chars = Array.from(text);
  return chars.length <= n ? text : chars.slice(0, n).join("");
}

export const trayTitleLength = 48;

export function trayUpdate(events: readonly Event[], now: number, settings: Settings): TrayUpdate {
  const { current, upcoming } = currentAndUpcoming(events, now, settings);
  const next = current ?? upcoming;
  let tooltip = "orvalis";
  if (next) {
    const line = translate("tray.next", { time: formatTime(next.start), title: titleOrUntitled(next.title) });
    const left = next === current
      ? translate("panel.endsIn", { d: durationText((next.end - now) / MINUTE) })
      : translate("panel.startsIn", { d: durationText((next.start - now) / MINUTE) });
    tooltip = `orvalis\n${line}\n${left}`;
  }
  const join = nextJoinable(events, now);
  return {
    tooltip,
    joinLabel: join
      ? translate("tray.join", { t: firstChars(titleOrUntitled(join.title), trayTitleLength) })
      : translate("tray.noNext"),
    joinUrl: join?.meetingUrl ?? null,
    openLabel: translate("tray.open"),
    muteLabel: translate("tray.mute"),
    quitLabel: translate("tray.quit"),
  };
}
