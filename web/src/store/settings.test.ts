import { beforeEach, describe, expect, it } from "vitest";
import { heldGoogleSecret, holdGoogleSecret } from "./googleSecret";
import { defaultSettings, mergeSettings } from "./settings";

beforeEach(() => holdGoogleSecret(""));

describe("defaultSettings", () => {
  it("holds the local calendar and the Portuguese holidays as sources", () => {
    expect(defaultSettings.sources.map((s) => s.id)).toEqual(["local", "hol-PT"]);
    expect(defaultSettings.google).toEqual({ clientId: "" });
    expect(defaultSettings.microsoft).toEqual({ clientId: "", tenant: "common" });
  });
});

describe("mergeSettings", () => {
  it.each([[undefined], [null]])("without a document (%j) gives the defaults with a fresh eventProjects", (stored) => {
    const settings = mergeSettings(stored);
    expect(settings).toEqual(defaultSettings);
    expect(settings.eventProjects).not.toBe(defaultSettings.eventProjects);
  });

  it.each([
    ["only the language", { language: "en" }, { language: "en", theme: "system", hourHeight: 52 }],
    [
      "one reminder key",
      { reminders: { sound: false } },
      { reminders: { ...defaultSettings.reminders, sound: false } },
    ],
    ["a null nested record", { vessora: null }, { vessora: defaultSettings.vessora }],
    ["a nested record that is no object", { planner: "x" }, { planner: { zones: [] } }],
    [
      "an availability record with a zone",
      { availability: { otherTz: "Asia/Tokyo", buffer: 15 } },
      { availability: { ...defaultSettings.availability, otherTz: "Asia/Tokyo", buffer: 15 } },
    ],
    ["a list, taken whole", { workDays: [0, 6], clocks: [] }, { workDays: [0, 6], clocks: [] }],
    ["a stored null weather place", { weather: null }, { weather: null }],
  ])("with %s", (_, stored, expected) => {
    expect(mergeSettings(stored)).toMatchObject(expected);
  });

  it("puts the local calendar back first when the sources lack it", () => {
    const ics = { id: "ics-1", kind: "ics", name: "Cliente", color: "#4F6BED", enabled: true, url: "https://x/cal.ics" };
    expect(mergeSettings({ sources: [ics] }).sources).toEqual([defaultSettings.sources[0], ics]);
    const renamedLocal = { ...defaultSettings.sources[0], name: "Meu" };
    expect(mergeSettings({ sources: [ics, renamedLocal] }).sources).toEqual([ics, renamedLocal]);
  });

  it("copies eventProjects so that later changes never reach the stored object", () => {
    const stored = { eventProjects: { "ev:a": "p1" } };
    const settings = mergeSettings(stored);
    expect(settings.eventProjects).toEqual({ "ev:a": "p1" });
    expect(settings.eventProjects).not.toBe(stored.eventProjects);
  });

  it("holds a stored Google client secret and always drops it from the document", () => {
    const settings = mergeSettings({ google: { clientId: "cid", clientSecret: "s3cret" } });
    expect(settings.google).toEqual({ clientId: "cid" });
    expect(heldGoogleSecret()).toBe("s3cret");
    expect(JSON.stringify(settings)).not.toContain("clientSecret");
    const empty = mergeSettings({ google: { clientId: "cid", clientSecret: "" } });
    expect(empty.google).toEqual({ clientId: "cid" });
    expect(heldGoogleSecret()).toBe("s3cret");
  });

  it("falls back to the build's client records when the stored identifiers are empty", () => {
    const build = { googleClientId: "g-build", microsoftClientId: "m-build", microsoftTenant: "" };
    const settings = mergeSettings({ google: { clientId: "" }, microsoft: { clientId: "", tenant: "contoso" } }, build);
    expect(settings.google).toEqual({ clientId: "g-build" });
    expect(settings.microsoft).toEqual({ clientId: "m-build", tenant: "common" });
    const own = mergeSettings({ microsoft: { clientId: "mine", tenant: "contoso" } }, build);
    expect(own.microsoft).toEqual({ clientId: "mine", tenant: "contoso" });
  });
});
