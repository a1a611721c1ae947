import { describe, expect, it } from "vitest";
import type { Project, Source } from "../model/records";
import { toggledFilter } from "../calendar/projectFilter";
import { activeProjects, sourceRows } from "./sidebarRows";

function google(enabled: boolean, calendars: number): Source {
  return {
    id: "g-1",
    kind: "google",
    name: "Trabalho",
    email: "ana@example.com",
    color: "#4F6BED",
    enabled,
    calendars: Array.from({ length: calendars }, (_, i) => ({ id: `c${i}`, name: `C${i}`, color: "#0F8B8D", enabled: true })),
  };
}

describe("sourceRows", () => {
  it.each([
    ["one calendar shows no sub-rows", google(true, 1), 0],
    ["two calendars show both while enabled", google(true, 2), 2],
    ["two calendars show none while disabled", google(false, 2), 0],
  ])("%s", (_, source, subRows) => {
    expect(sourceRows([source], {})[0]!.calendars).toHaveLength(subRows);
  });

  it("shows the e-mail, else the link, else the name as tooltip", () => {
    const ics: Source = { id: "ics-1", kind: "ics", name: "Feed", url: "https://example.com/a.ics", color: "#000000", enabled: true };
    const local: Source = { id: "local", kind: "local", name: "Pessoal", color: "#7B61D1", enabled: true };
    expect(sourceRows([google(true, 1), ics, local], {}).map((r) => r.tooltip)).toEqual(["ana@example.com", "https://example.com/a.ics", "Pessoal"]);
  });

  it("reads the marks from the synchronisation state", () => {
    const [syncing, failed, noted] = sourceRows([google(true, 1), google(true, 1), google(true, 1)].map((s, i) => ({ ...s, id: `s${i}` })), {
      s0: { state: "syncing" },
      s1: { state: "error", error: "HTTP 401" },
      s2: { state: "idle", note: "O Outlook está fechado." },
    });
    expect([syncing!.syncing, syncing!.error, syncing!.note]).toEqual([true, undefined, undefined]);
    expect([failed!.syncing, failed!.error]).toEqual([false, "HTTP 401"]);
    expect([noted!.error, noted!.note]).toEqual([undefined, "O Outlook está fechado."]);
  });
});

describe("project filter", () => {
  const project = (id: string, archived?: boolean): Project => ({ id, name: id, color: "#000000", keywords: [], calendars: [], billable: true, archived });

  it("lists only projects that are not archived", () => {
    expect(activeProjects([project("a"), project("b", true)]).map((p) => p.id)).toEqual(["a"]);
    expect(activeProjects([project("b", true)])).toEqual([]);
  });

  it("sets the filter, and clears it when the filtered project is clicked again", () => {
    expect(toggledFilter(null, "a")).toBe("a");
    expect(toggledFilter("b", "a")).toBe("a");
    expect(toggledFilter("a", "a")).toBe(null);
  });
});
