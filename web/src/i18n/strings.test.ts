import { describe, expect, it } from "vitest";
import { uiStrings } from "./strings";

// Every key the pages use, by group (group name, then the names after its dot).
const requiredKeys: Readonly<Record<string, readonly string[]>> = {
  nav: ["calendar", "planner", "availability", "timesheet", "settings", "calendars", "addCalendar", "notes", "projects", "bookmarks"],
  title: ["search", "sync", "syncing", "mute", "unmute", "mutedUntil", "panel", "minimize", "maximize", "close", "theme"],
  view: ["today", "day", "week", "workweek", "month", "agenda", "prev", "next", "new", "allDay", "more", "weekShort", "noEvents", "agendaEnd", "year"],
  empty: ["title", "body", "action", "dismiss"],
  panel: ["next", "now", "startsIn", "endsIn", "noMore", "nextOn", "join", "joinWith", "today", "todayStats", "todayStats1", "todayOff", "todayOff1", "dayOff", "conflicts", "conflict1", "weather", "weatherSetup", "weatherChoose", "feels", "wind", "humidity", "mail", "mailNone", "open", "rest", "nothingToday"],
  clock: ["here", "today", "tomorrow", "yesterday", "same", "working", "offHours", "add", "addHint", "addHelp", "remove", "removed", "added", "exists"],
  ev: ["close", "join", "copyLink", "linkCopied", "openIn", "copyDetails", "detailsCopied", "location", "calendar", "organizer", "attendees", "description", "project", "noProject", "autoProject", "autoNone", "applySeries", "notes", "notesPh", "notesSaved", "inZones", "conflicts", "edit", "delete", "deleted", "declined", "tentative", "accepted", "needsAction", "organizerRole", "free", "recurring", "holiday", "ooo", "focus", "untitled", "showMore", "showLess", "rsvp", "rsvpAsk", "rsvpYes", "rsvpMaybe", "rsvpNo", "rsvpOccurrence", "rsvpAccepted", "rsvpTentative", "rsvpDeclined", "cantRespond", "confirmDelete", "confirmDeleteGuests", "deletedRemote", "duplicate", "copy", "exportIcs", "emailGuests", "copyMinutes", "minutesCopied", "sendMinutes", "minutesSubject", "more", "openOutlook", "occurrenceMissing", "occurrenceDeleted", "seriesDeleted", "moved"],
  ed: ["new", "edit", "title", "titlePh", "allDay", "date", "start", "end", "endDate", "calendar", "location", "description", "attendees", "meetGoogle", "meetTeams", "reminder", "noReminder", "minBefore", "save", "cancel", "saving", "saved", "errTitle", "errRange", "localCal", "inviteNote", "occurrenceNote", "projectAuto", "errCalendar", "readOnly", "timezone", "tzHint", "color", "colorAuto"],
  search: ["ph", "events", "commands", "none"],
  cmd: ["today", "joinNext", "new", "sync", "mute", "theme", "copyAvail", "focus", "copyAgenda"],
  pl: ["title", "subtitle", "addZone", "selected", "copy", "copied", "create", "busy", "yourCal", "goodOverlap", "noOverlap", "overlapRange"],
  av: ["title", "subtitle", "days", "duration", "buffer", "notice", "otherTz", "none", "otherWork", "copy", "copied", "empty", "preview", "intro", "minutes", "hours", "slots", "select", "selectAll", "hold", "holdTitle", "include", "exclude"],
  ts: ["title", "subtitle", "week", "month", "project", "total", "unassigned", "export", "exported", "billable", "value", "noProjects", "createProject", "events", "includeFree"],
  rem: ["title", "inMin", "now", "started", "snooze", "snoozeN", "untilStart", "dismiss", "dismissAll", "toastBody", "briefTitle", "briefBody", "briefEmpty", "noLink", "muted", "unmuted"],
  tray: ["open", "mute", "quit", "noNext", "join", "next"],
  add: ["title", "google", "googleDesc", "microsoft", "microsoftDesc", "outlook", "outlookDesc", "ics", "icsDesc", "holidays", "holidaysDesc", "name", "url", "urlPh", "country", "color", "add", "connect", "connecting", "cancel", "back", "needClient", "howTo", "clientId", "clientSecret", "tenant", "icsHelpGoogle", "icsHelpOutlook", "outlookNote", "outlookClosed", "outlookAutostart", "outlookAutostartHint", "added", "connected", "exists"],
  set: ["title", "general", "calendars", "notifications", "clocks", "projects", "integrations", "about", "language", "theme", "themeSystem", "themeLight", "themeDark", "weekStart", "monday", "sunday", "workHours", "workDays", "hour12", "weekNumbers", "hideDeclined", "colorBy", "colorCalendar", "colorProject", "secondaryTz", "density", "autostart", "closeToTray", "myEmails", "remDefaults", "remEvent", "remPopup", "remToast", "remPersistent", "remSound", "remAllDay", "brief", "briefAt", "test", "testTitle", "clocksHelp", "weatherLoc", "units", "searchCity", "remove", "moveUp", "rename", "projectsHelp", "newProject", "projectName", "client", "keywords", "projectCals", "rate", "archived", "integrationsHelp", "googleSteps", "msSteps", "dataDir", "openFolder", "exportSettings", "clearCache", "cacheCleared", "version", "shortcuts", "refresh", "countsBusy", "remindersFor", "reconnect", "removeSource", "confirmRemove", "lastSync", "never", "syncRange", "pastDays", "futureDays", "appearance", "defaultCal", "defaultDuration", "hotkeys", "hotkeysHint", "hotkeysBusy"],
  filter: ["all", "clear", "showing", "label", "only"],
  quick: ["title", "ph", "help", "ex1", "ex2", "ex3", "noTitle", "noWhen", "more", "create", "created"],
  focus: ["title", "created", "none"],
  agenda: ["of", "copied"],
  help: ["title", "global", "globalShow"],
  io: ["title", "help", "import", "exportLocal", "exportAll", "imported", "nothing"],
  notes: ["title", "subtitle", "search", "allProjects", "export", "emptyTitle", "emptyBody", "unknownEvent", "openEvent", "openDay", "delete", "deleted", "date", "attendees"],
  theme: ["help", "lightHint", "darkHint", "systemHint", "accent", "accentHelp", "events", "quillon", "atlantic", "plum", "graphite"],
  g: ["undo", "save", "cancel", "close", "copy", "copied", "error", "min", "yes", "no", "add", "none", "loading", "offline", "synced", "syncError"],
  bm: ["title", "subtitle", "search", "export", "exported", "new", "edit", "save", "url", "titleHint", "note", "notePh", "general", "all", "count", "count1", "group", "groupHint", "groupPh", "categories", "allCategories", "renameGroup", "ungroup", "groupRenamed", "groupRemoved", "addToGroup", "openGroup", "groupMenu", "collapse", "expand", "openAll", "emptyProject", "noProjects", "suggested", "added", "exists", "invalid", "removed", "pin", "unpin", "ofProject", "seeAll"],
  share: ["with", "cmd", "secret", "secretFor", "title", "type.url", "type.text", "type.secret", "label", "labelHint", "textLabel", "secretLabel", "generate", "e2e", "e2eHint", "e2eUrl", "e2eWarning", "expiry", "hours", "days", "day1", "maxAccesses", "unlimited", "burn", "burnHint", "password", "passwordHint", "privacy", "create", "creating", "created", "doneTitle", "done", "doneE2e", "link", "burnNote", "expires", "email", "mailSubject", "mailBody", "revoke", "empty", "appOnly", "badResponse", "rateLimit", "httpError", "settingsHelp", "apiKey", "apiKeyHint", "apiKeySet", "keySaved", "keyRemoved", "history", "historyHint", "expired"],
  year: ["events", "less", "more"],
  rep: ["label", "none", "daily", "weekdays", "weekly", "monthly", "yearly", "custom", "every", "unitDays", "unitWeeks", "unitMonths", "unitYears", "ends", "never", "onDate", "after", "everyNDays", "everyNWeeks", "monthlyOn", "everyNMonths", "yearlyOn", "untilDate", "times", "errDays", "scope", "thisOne", "allSeries", "deleteThis", "deleteSeries"],
};

const table: Readonly<Record<string, readonly [string, string]>> = uiStrings;

function placeholders(text: string): string[] {
  return [...new Set(text.match(/\{[^{}]+\}/g) ?? [])].sort();
}

describe("uiStrings", () => {
  const keys = Object.entries(requiredKeys).flatMap(([group, names]) => names.map((n) => `${group}.${n}`));

  it("lists 584 distinct required keys", () => {
    expect(new Set(keys).size).toBe(584);
  });

  it("holds every required key with a text in both languages and the same placeholders", () => {
    const missing = keys.filter((key) => !Object.hasOwn(table, key));
    const empty = keys.filter((key) => table[key]?.some((text) => text.length === 0));
    const mismatched = keys.filter((key) => {
      const pair = table[key];
      return pair !== undefined && placeholders(pair[0]).join() !== placeholders(pair[1]).join();
    });
    expect({ missing, empty, mismatched }).toEqual({ missing: [], empty: [], mismatched: [] });
  });

  it("keeps the same placeholders in both languages for keys beyond the required list", () => {
    const required = new Set(keys);
    for (const [key, [pt, en]] of Object.entries(table)) {
      if (required.has(key)) continue;
      expect(placeholders(pt), key).toEqual(placeholders(en));
    }
  });

  it("uses the ellipsis character and the typographic apostrophe", () => {
    for (const [key, [pt, en]] of Object.entries(table)) {
      expect(`${pt}${en}`, key).not.toContain("...");
      expect(en, key).not.toMatch(/\w'\w/);
    }
  });

  it("holds line breaks only in the two set-up step texts", () => {
    const withBreaks = Object.entries(table)
      .filter(([, [pt, en]]) => pt.includes("\n") || en.includes("\n"))
      .map(([key]) => key)
      .sort();
    expect(withBreaks).toEqual(["set.googleSteps", "set.msSteps"]);
  });
});
