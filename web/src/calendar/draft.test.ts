import { describe, expect, it } from "vitest";
import { addDays } from "../i18n/dates";
import { defaultSettings } from "../store/settings";
import { buildNewEventDraft, type DraftContext } from "./draft";
import { at, monday } from "./events.fixture";

function context(over: Partial<DraftContext> = {}): DraftContext {
  return { cursor: monday, now: at(10, 10), settings: defaultSettings, projectFilter: null, target: "local", ...over };
}

// Half hours are counted from the epoch, so in a zone such as Chatham (UTC+13:45)
// they fall at a quarter past and a quarter to on the clock.
const halfHour = 30 * 60_000;
const onHalfHour = Math.floor(at(10, 10) / halfHour) * halfHour;

describe("newEventDraft", () => {
  it.each([
    ["today: the next half hour from now", context({ now: onHalfHour + 10 * 60_000 }), onHalfHour + halfHour],
    ["a past day: the next half hour from now", context({ now: onHalfHour + 1, cursor: addDays(monday, -3) }), onHalfHour + halfHour],
    ["now on a half hour: unchanged", context({ now: onHalfHour }), onHalfHour],
    ["a future day: its working hours", context({ cursor: addDays(monday, 2) }), at(9, 0, 2)],
  ])("starts %s", (_, ctx, start) => {
    const draft = buildNewEventDraft(ctx);
    expect(draft.start).toBe(start);
    expect(draft.end).toBe(start + 60 * 60_000);
  });

  it("lasts the default duration, or 60 minutes when it is 0", () => {
    const ctx = context({ settings: { ...defaultSettings, defaultDuration: 45 } });
    expect(buildNewEventDraft(ctx, at(14)).end).toBe(at(14, 45));
    const zero = context({ settings: { ...defaultSettings, defaultDuration: 0 } });
    expect(buildNewEventDraft(zero, at(14)).end).toBe(at(15));
  });

  it("ends an all-day draft one day later", () => {
    expect(buildNewEventDraft(context(), monday, undefined, true)).toMatchObject({ start: monday, end: addDays(monday, 1), allDay: true });
  });

  it("is empty, aimed at the target, with the project filter as project", () => {
    expect(buildNewEventDraft(context({ target: "g-1/primary" }), at(9), at(10))).toEqual({
      title: "",
      start: at(9),
      end: at(10),
      allDay: false,
      target: "g-1/primary",
      location: "",
      description: "",
      attendees: "",
      addMeeting: false,
      reminder: null,
    });
    expect(buildNewEventDraft(context({ projectFilter: "p1" }), at(9)).projectId).toBe("p1");
  });
});
