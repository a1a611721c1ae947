import { describe, expect, it } from "vitest";
import { noteMetaFor } from "./noteMeta";
import { calendar, event, project, settings, source } from "./records.fixture";

describe("noteMetaFor", () => {
  const s = settings({
    sources: [source({ calendars: [calendar({ id: "team", name: "Equipa" })] })],
    projects: [project({ id: "p", keywords: ["reunião"] })],
  });

  it("keeps what is needed to read the note later", () => {
    const ev = event({
      sourceId: "g-1",
      calendarId: "team",
      attendees: [{ email: "a@x.pt" }, { name: "Só Nome" }, { email: "", name: "" }],
    });
    expect(noteMetaFor(ev, s)).toEqual({
      title: ev.title,
      start: ev.start,
      end: ev.end,
      allDay: false,
      sourceId: "g-1",
      calendar: "Equipa",
      projectId: "p",
      attendees: ["a@x.pt", "Só Nome"],
    });
  });

  it("keeps at most 40 attendees and no project as null", () => {
    const attendees = Array.from({ length: 45 }, (_, i) => ({ email: `g${i}@x.pt` }));
    const meta = noteMetaFor(event({ title: "Outro", sourceId: "nope", attendees }), s);
    expect(meta.attendees).toHaveLength(40);
    expect(meta.projectId).toBeNull();
    expect(meta.calendar).toBeUndefined();
  });
});
