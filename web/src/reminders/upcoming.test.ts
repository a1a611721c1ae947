import { describe, expect, it } from "vitest";
import { settings } from "../model/records.fixture";
import type { Event } from "../model/records";
import { at, meeting } from "./engine.fixture";
import { currentAndUpcoming, nextJoinable, skipEnded } from "./upcoming";

const link = "https://meet.google.com/abc-defg-hij";
const byStart = (list: Event[]) => [...list].sort((a, b) => a.start - b.start);

describe("nextJoinable", () => {
  it.each([
    {
      what: "started 10 minutes ago beats starting in 12",
      events: [meeting(at(9, 50), { id: "started", meetingUrl: link }), meeting(at(10, 12), { id: "soon", meetingUrl: link })],
      pick: "started",
    },
    {
      what: "starting in 5 beats started 10 minutes ago",
      events: [meeting(at(9, 50), { id: "started", meetingUrl: link }), meeting(at(10, 5), { id: "soon", meetingUrl: link })],
      pick: "soon",
    },
    {
      what: "the next one within 3 hours",
      events: [meeting(at(12, 30), { id: "later", meetingUrl: link }), meeting(at(12, 50), { id: "later2", meetingUrl: link })],
      pick: "later",
    },
    { what: "none 3 hours away or more", events: [meeting(at(13, 0), { meetingUrl: link })], pick: undefined },
    {
      what: "skips ended, all-day, declined and linkless events",
      events: [
        meeting(at(8, 0), { end: at(10, 0), meetingUrl: link }),
        meeting(at(9, 0), { allDay: true, meetingUrl: link }),
        meeting(at(9, 30), { myStatus: "declined", meetingUrl: link }),
        meeting(at(9, 55)),
        meeting(at(11, 0), { id: "ok", meetingUrl: link }),
      ],
      pick: "ok",
    },
  ])("$what", ({ events, pick }) => {
    expect(nextJoinable(byStart(events), at(10, 0))?.id).toBe(pick);
  });
});

describe("currentAndUpcoming", () => {
  it.each([
    {
      what: "the running and the next meeting",
      events: [meeting(at(9, 30), { id: "now" }), meeting(at(9, 45), { id: "now2" }), meeting(at(11, 0), { id: "next" })],
      current: "now",
      upcoming: "next",
    },
    {
      what: "free time with a link counts, free time without does not",
      events: [meeting(at(9, 30), { busy: false }), meeting(at(10, 30), { id: "linked", busy: false, meetingUrl: link })],
      current: undefined,
      upcoming: "linked",
    },
    {
      what: "holidays, declined and all-day events never count",
      events: [
        meeting(at(9, 0), { kind: "holiday" }),
        meeting(at(9, 0), { myStatus: "declined" }),
        meeting(at(9, 0), { allDay: true }),
      ],
      current: undefined,
      upcoming: undefined,
    },
    {
      what: "a long meeting begun before short ones that ended",
      events: [meeting(at(8, 0), { id: "long", end: at(12, 0) }), ...[0, 15, 30, 45].map((m) => meeting(at(8, m), { end: at(8, m + 10) }))],
      current: "long",
      upcoming: undefined,
    },
    { what: "an event ending now is over", events: [meeting(at(9, 0), { end: at(10, 0) })], current: undefined, upcoming: undefined },
  ])("$what", ({ events, current, upcoming }) => {
    const found = currentAndUpcoming(byStart(events), at(10, 0), settings());
    expect([found.current?.id, found.upcoming?.id]).toEqual([current, upcoming]);
  });
});

describe("skipEnded", () => {
  it.each([
    { what: "nothing ended", at: at(7, 0), index: 0 },
    { what: "the first two ended", at: at(9, 20), index: 2 },
    { what: "held at the long one", at: at(10, 30), index: 2 },
    { what: "all ended", at: at(13, 0), index: 5 },
  ])("$what", ({ at: instant, index }) => {
    const events = [
      meeting(at(8, 0), { end: at(8, 30) }),
      meeting(at(8, 30), { end: at(9, 0) }),
      meeting(at(9, 0), { end: at(12, 0) }),
      meeting(at(9, 30), { end: at(10, 0) }),
      meeting(at(10, 0), { end: at(10, 15) }),
    ];
    expect(skipEnded(events, instant)).toBe(index);
  });
});
