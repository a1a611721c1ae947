import { describe, expect, it } from "vitest";
import { calendar, source } from "../model/records.fixture";
import { editTargets, splitCalendarKey } from "./drafts";

describe("splitCalendarKey", () => {
  it.each([
    ["local", { sourceId: "local", calendarId: null }],
    ["g-1/a/b", { sourceId: "g-1", calendarId: "a/b" }],
  ])("%s", (key, parts) => {
    expect(splitCalendarKey(key)).toEqual(parts);
  });
});

describe("editTargets", () => {
  it("lists the local calendar, then writable calendars of enabled Google and Microsoft sources", () => {
    const targets = editTargets([
      source({ calendars: [calendar({ id: "a", name: "A" }), calendar({ id: "ro", canEdit: false }), calendar({ id: "b", name: "B", canEdit: undefined })] }),
      source({ id: "ms-1", kind: "microsoft", email: undefined, name: "Empresa", calendars: [calendar({ id: "c", name: "C" })] }),
      source({ id: "g-2", enabled: false, calendars: [calendar()] }),
      source({ id: "outlook-local", kind: "outlook", calendars: [calendar()] }),
      source({ id: "ics-1", kind: "ics" }),
    ]);
    expect(targets).toEqual([
      { value: "local", label: "Pessoal (local)", kind: "local" },
      { value: "g-1/a", label: "eu@exemplo.pt: A", kind: "google" },
      { value: "g-1/b", label: "eu@exemplo.pt: B", kind: "google" },
      { value: "ms-1/c", label: "Empresa: C", kind: "microsoft" },
    ]);
  });
});
