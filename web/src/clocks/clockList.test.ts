import { describe, expect, it } from "vitest";
import type { Clock } from "../store/settings";
import { clockList } from "./clockList";

const clock = (id: string, label: string, tz: string): Clock => ({ id, label, tz, lat: 0, lon: 0 });
const lisboa = clock("c1", "Lisboa", "Europe/Lisbon");
const novaIorque = clock("c2", "Nova Iorque", "America/New_York");
const winter = Date.UTC(2024, 0, 15, 12);

const summary = (list: ReturnType<typeof clockList>) => list.map((c) => [c.label, c.isLocal, c.auto]);

describe("clockList", () => {
  it("marks the clock of the system's zone as local and adds none", () => {
    expect(summary(clockList([lisboa, novaIorque], winter, "Europe/Lisbon"))).toEqual([
      ["Nova Iorque", false, false],
      ["Lisboa", true, false],
    ]);
  });

  it("adds an automatic local clock, sorted by offset, when no clock is in the system's zone", () => {
    const list = clockList([lisboa, novaIorque], winter, "Asia/Tokyo");
    expect(summary(list)).toEqual([
      ["Nova Iorque", false, false],
      ["Lisboa", false, false],
      ["Tokyo", true, true],
    ]);
    expect(list[2]!.tz).toBe("Asia/Tokyo");
  });

  it("takes an old name of the system's zone as the same zone", () => {
    expect(summary(clockList([clock("k", "Kyiv", "Europe/Kiev")], winter, "Europe/Kyiv"))).toEqual([["Kyiv", true, false]]);
  });

  it("keeps the stored order of clocks with the same offset", () => {
    const list = clockList([clock("a", "Porto", "Europe/Lisbon"), clock("b", "Londres", "Europe/London"), lisboa], winter, "Europe/Lisbon");
    expect(list.map((c) => c.label)).toEqual(["Porto", "Londres", "Lisboa"]);
    expect(list.filter((c) => c.isLocal).map((c) => c.label)).toEqual(["Porto", "Lisboa"]);
  });

  it.each([
    ["a stored old id on a computer that reads the current name", [clock("k", "Calcutá", "Asia/Calcutta")], "Asia/Kolkata", [["Calcutá", true, false]]],
    ["another id of the same city and offset", [clock("g", "Greenwich", "Etc/GMT")], "GMT", [["Greenwich", true, false]]],
    [
      "a zone the platform rejects, left out but no failure",
      [clock("x", "Marte", "Mars/Olympus_Mons"), lisboa],
      "Europe/Lisbon",
      [["Lisboa", true, false]],
    ],
    ["no clocks at all", [], "America/New_York", [["New York", true, true]]],
  ] as const)("%s", (_name, clocks, zone, expected) => {
    expect(summary(clockList(clocks as readonly Clock[], winter, zone))).toEqual(expected);
  });
});
