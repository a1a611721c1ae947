import { afterEach, describe, expect, it, vi } from "vitest";
import {
  canonicalZone,
  cityName,
  isValidZone,
  legacyZoneIds,
  localZone,
  offsetDiffText,
  resolveZoneName,
  sameZone,
  utcOffsetText,
  wallParts,
  windowsZoneMap,
  windowsZoneName,
  zoneLabel,
  zoneList,
  zonedToUtc,
  zoneOffset,
} from "./zones";

afterEach(() => {
  vi.restoreAllMocks();
});

describe("wallParts", () => {
  it("reads the wall clock of the zone, midnight as hour 0", () => {
    expect(wallParts(Date.UTC(2024, 5, 1, 18, 30, 5), "Asia/Kolkata")).toEqual({
      year: 2024, month: 6, day: 2, hour: 0, minute: 0, second: 5, weekday: 0,
    });
  });
});

describe("zoneOffset", () => {
  it.each([
    ["Asia/Kolkata", Date.UTC(2024, 0, 15), 330],
    ["Asia/Kolkata", Date.UTC(2024, 6, 15), 330],
    ["Europe/Lisbon", Date.UTC(2024, 0, 15), 0],
    ["Europe/Lisbon", Date.UTC(2024, 6, 15), 60],
    ["America/Sao_Paulo", Date.UTC(2024, 6, 15), -180],
    ["America/New_York", Date.UTC(2024, 0, 15), -300],
  ])("%s at %d is %d", (zone, instant, offset) => {
    expect(zoneOffset(zone, instant)).toBe(offset);
  });

  it("truncates the instant to the second", () => {
    // 999 ms before the change in Lisbon still reads the old offset.
    expect(zoneOffset("Europe/Lisbon", Date.UTC(2024, 2, 31, 1, 0, 0) - 1)).toBe(0);
  });
});

describe("zonedToUtc", () => {
  it.each([
    ["plain", [2024, 6, 1, 9, 0], "Asia/Kolkata", Date.UTC(2024, 5, 1, 3, 30)],
    ["gap east of Greenwich", [2024, 3, 31, 2, 30], "Europe/Berlin", Date.UTC(2024, 2, 31, 1, 30)],
    ["gap at Greenwich", [2024, 3, 31, 1, 30], "Europe/Lisbon", Date.UTC(2024, 2, 31, 1, 30)],
    ["gap west of Greenwich", [2024, 3, 10, 2, 30], "America/New_York", Date.UTC(2024, 2, 10, 6, 30)],
    ["overlap east: the second 02:30", [2024, 10, 27, 2, 30], "Europe/Berlin", Date.UTC(2024, 9, 27, 1, 30)],
    ["overlap west: the first 01:30", [2024, 11, 3, 1, 30], "America/New_York", Date.UTC(2024, 10, 3, 5, 30)],
  ] as const)("%s", (_, [y, m, d, h, min], zone, expected) => {
    expect(zonedToUtc(y, m, d, h, min, 0, zone)).toBe(expected);
  });
});

describe("isValidZone", () => {
  it.each([
    ["Europe/Lisbon", true],
    ["UTC", true],
    ["", false],
    [undefined, false],
  ])("%s is %s", (zone, valid) => {
    expect(isValidZone(zone)).toBe(valid);
  });

  it("keeps the answer for a made-up zone without asking the formatter again", () => {
    expect(isValidZone("Mars/Olympus")).toBe(false);
    const spy = vi.spyOn(Intl, "DateTimeFormat");
    expect(isValidZone("Mars/Olympus")).toBe(false);
    expect(spy).not.toHaveBeenCalled();
  });
});

describe("zoneList", () => {
  it("lists the platform's zones", () => {
    expect(zoneList()).toContain("Europe/Lisbon");
  });

  it("falls back to the zones of the Windows table, in order", () => {
    vi.spyOn(Intl as unknown as { supportedValuesOf: () => string[] }, "supportedValuesOf").mockReturnValue([]);
    const zones = zoneList();
    expect(zones).toHaveLength(46);
    expect(zones.slice(0, 2)).toEqual(["Europe/London", "Atlantic/Reykjavik"]);
    expect(zones.slice(-2)).toEqual(["UTC", "UTC"]);
  });
});

describe("cityName and zoneLabel", () => {
  it.each([
    ["America/New_York", "New York"],
    ["UTC", "UTC"],
    ["America/Argentina/Buenos_Aires", "Buenos Aires"],
  ])("cityName of %s is %s", (zone, city) => {
    expect(cityName(zone)).toBe(city);
  });

  it("prefers the first clock's label", () => {
    const clocks = [
      { tz: "Europe/London", label: "Londres" },
      { tz: "Europe/London", label: "Outra" },
    ];
    expect(zoneLabel("Europe/London", clocks)).toBe("Londres");
    expect(zoneLabel("Asia/Tokyo", clocks)).toBe("Tokyo");
  });
});

describe("utcOffsetText", () => {
  it.each([
    [60, "UTC+1"],
    [-180, "UTC\u22123"],
    [330, "UTC+5:30"],
    [0, "UTC+0"],
    [-210, "UTC\u22123:30"],
  ])("%d gives %s", (minutes, text) => {
    expect(utcOffsetText(minutes)).toBe(text);
  });
});

describe("offsetDiffText", () => {
  it.each([
    [0, "±0 h"],
    [60, "+1 h"],
    [-180, "\u22123 h"],
    [330, "+5 h 30"],
    [-90, "\u22121 h 30"],
  ])("%d gives %s", (minutes, text) => {
    expect(offsetDiffText(minutes)).toBe(text);
  });
});

describe("resolveZoneName", () => {
  it.each([
    ["W. Europe Standard Time", "Europe/Berlin"],
    ['"Europe/Lisbon"', "Europe/Lisbon"],
    ["  Europe/Lisbon ", "Europe/Lisbon"],
    ["Romance Standard Time", "Europe/Paris"],
    ["Mid-Atlantic Standard Time", undefined],
    ["/mozilla.org/20050126_1/Europe/Lisbon", "Europe/Lisbon"],
    ["/citadel.org/20190914_1/America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"],
    ["Foo/America/New_York", undefined],
    ["", undefined],
    [undefined, undefined],
  ])("%s gives %s", (name, zone) => {
    expect(resolveZoneName(name)).toBe(zone);
  });

  it("reads only the ending of a long name", () => {
    expect(resolveZoneName(`${"a".repeat(50_000)}!`)).toBeUndefined();
    expect(resolveZoneName(`${"a/".repeat(50_000)}Europe/Lisbon`)).toBeUndefined();
    expect(resolveZoneName(`${"1/".repeat(50_000)}Europe/Lisbon`)).toBe("Europe/Lisbon");
  });
});

describe("windowsZoneName", () => {
  it("has the 46 rows of the table", () => {
    expect(windowsZoneMap).toHaveLength(46);
  });

  it.each([
    ["Europe/Lisbon", "Europe/Lisbon"],
    ["UTC", "UTC"],
    ["America/New_York", "Eastern Standard Time"],
  ])("in %s gives %s", (zone, name) => {
    expect(windowsZoneName(zone)).toBe(name);
  });

  it("names the computer's own zone by default", () => {
    expect(windowsZoneName()).toBe(windowsZoneName(localZone));
    expect(localZone).toBe(process.env.TZ);
  });
});

describe("legacy zone ids", () => {
  it.each([
    ["Asia/Calcutta", "Asia/Kolkata"],
    ["Europe/Kiev", "Europe/Kyiv"],
    ["America/Buenos_Aires", "America/Argentina/Buenos_Aires"],
    ["Asia/Kolkata", "Asia/Kolkata"],
    ["Europe/Lisbon", "Europe/Lisbon"],
    ["UTC", "UTC"],
    ["toString", "toString"],
  ])("canonicalZone of %s is %s", (id, current) => {
    expect(canonicalZone(id)).toBe(current);
  });

  it.each([
    ["Asia/Calcutta", "Asia/Kolkata", true],
    ["Asia/Kolkata", "Asia/Calcutta", true],
    ["Europe/Kiev", "Europe/Kyiv", true],
    ["Europe/Lisbon", "Europe/Lisbon", true],
    ["Europe/Kiev", "Europe/Lisbon", false],
    ["Europe/Bratislava", "Europe/Prague", false],
  ])("sameZone(%s, %s) is %s", (a, b, same) => {
    expect(sameZone(a, b)).toBe(same);
  });

  it("maps only valid ids to valid ids with the same offsets", () => {
    const instants = [Date.UTC(2024, 0, 15), Date.UTC(2024, 6, 15)];
    for (const [legacy, current] of Object.entries(legacyZoneIds)) {
      expect(isValidZone(legacy) && isValidZone(current)).toBe(true);
      for (const instant of instants) expect(zoneOffset(current, instant)).toBe(zoneOffset(legacy, instant));
    }
  });

  it("covers what the platform reports for the current names", () => {
    for (const current of Object.values(legacyZoneIds)) {
      const reported = new Intl.DateTimeFormat("en-US", { timeZone: current }).resolvedOptions().timeZone;
      expect(canonicalZone(reported)).toBe(current);
    }
  });

  it("labels a legacy id by the clock of its zone, else by its current city", () => {
    const clocks = [{ tz: "Asia/Calcutta", label: "Bangalore" }];
    expect(zoneLabel("Asia/Kolkata", clocks)).toBe("Bangalore");
    expect(zoneLabel("Europe/Kiev", clocks)).toBe("Kyiv");
  });
});

describe("localZone read from a formatter that reports a legacy id", () => {
  afterEach(() => {
    vi.resetModules();
  });

  it.each([
    ["Asia/Calcutta", "Asia/Kolkata", "India Standard Time", "Kolkata"],
    ["Europe/Kiev", "Europe/Kyiv", "FLE Standard Time", "Kyiv"],
    ["America/Buenos_Aires", "America/Argentina/Buenos_Aires", "Argentina Standard Time", "Buenos Aires"],
    ["Asia/Katmandu", "Asia/Kathmandu", "Asia/Kathmandu", "Kathmandu"],
  ])("%s is the local zone %s, Windows name %s", async (reported, current, windows, city) => {
    const real = Intl.DateTimeFormat.prototype.resolvedOptions;
    vi.spyOn(Intl.DateTimeFormat.prototype, "resolvedOptions").mockImplementation(function (this: Intl.DateTimeFormat) {
      return { ...real.call(this), timeZone: reported };
    });
    vi.resetModules();
    const zones = await import("./zones");
    vi.restoreAllMocks();
    expect(zones.localZone).toBe(current);
    expect(zones.windowsZoneName()).toBe(windows);
    expect(zones.zoneLabel(zones.localZone, [])).toBe(city);
    // A world clock saved with either name is the local one.
    for (const tz of [reported, current]) {
      expect(zones.zoneLabel(zones.localZone, [{ tz, label: "Casa" }])).toBe("Casa");
    }
  });
});
