import { describe, expect, it, vi } from "vitest";
import { cityName } from "../zones/zones";
import { createCitySearch, mergeChoices, type PlaceAnswer, type PlaceChoice, placeChoices, zoneMatches } from "./citySearch";

const saoPauloPlace: PlaceAnswer = { name: "São Paulo", latitude: -23.5, longitude: -46.6, timezone: "America/Sao_Paulo", admin1: "São Paulo", country: "Brasil" };

/** A place search whose answers the test releases one by one. */
function searchDouble() {
  const pending = new Map<string, { resolve: (v: PlaceAnswer[]) => void; reject: (e: Error) => void }>();
  const search = vi.fn(
    (query: string) =>
      new Promise<PlaceAnswer[]>((resolve, reject) => {
        pending.set(query, { resolve, reject });
      }),
  );
  return { search, answer: (query: string, places: PlaceAnswer[]) => pending.get(query)!.resolve(places), fail: (query: string) => pending.get(query)!.reject(new Error("HTTP 500")) };
}

const zonesOf = (list: readonly PlaceChoice[]) => list.map((c) => c.tz);

describe("the city search", () => {
  it.each([
    ["são", "America/Sao_Paulo"],
    ["new york", "America/New_York"],
    ["NEW_YORK", "America/New_York"],
    ["kolkata", "Asia/Kolkata"],
    ["kyiv", "Europe/Kyiv"],
  ])("finds %s among the zones", (text, zone) => {
    expect(zonesOf(zoneMatches(text))).toContain(zone);
  });

  it("keeps the first five zone matches, labelled by their city", () => {
    const found = zoneMatches("america");
    expect(found).toHaveLength(5);
    expect(found[0]).toEqual({ label: cityName(found[0]!.tz), tz: found[0]!.tz, sub: found[0]!.tz });
  });

  it("keeps places with a valid zone, named with region and country, before the zones they do not repeat", () => {
    const places = placeChoices([saoPauloPlace, { name: "Nowhere", latitude: 0, longitude: 0, timezone: "Mars/Base" }, { name: "Ilha", latitude: 1, longitude: 2, country: "Portugal", timezone: "Atlantic/Azores" }]);
    expect(places).toEqual([
      { label: "São Paulo", tz: "America/Sao_Paulo", lat: -23.5, lon: -46.6, sub: "São Paulo, Brasil" },
      { label: "Ilha", tz: "Atlantic/Azores", lat: 1, lon: 2, sub: "Portugal" },
    ]);
    const zones = [{ label: "Sao Paulo", tz: "America/Sao_Paulo", sub: "America/Sao_Paulo" }, { label: "Azores", tz: "Atlantic/Azores", sub: "Atlantic/Azores" }, { label: "Ilha", tz: "Atlantic/Azores", sub: "x" }];
    expect(mergeChoices(places, zones).map((c) => c.label)).toEqual(["São Paulo", "Ilha", "Sao Paulo", "Azores"]);
  });

  it("searches nothing for one letter and clears the results", async () => {
    const { search } = searchDouble();
    const show = vi.fn();
    await createCitySearch(search, show).run(" s ");
    expect(search).not.toHaveBeenCalled();
    expect(show).toHaveBeenCalledWith([]);
  });

  it("shows places then zones, and only the zones after a failed search", async () => {
    const double = searchDouble();
    const show = vi.fn();
    const finder = createCitySearch(double.search, show);
    const first = finder.run("são");
    double.answer("são", [saoPauloPlace]);
    await first;
    expect(double.search).toHaveBeenCalledWith("são");
    expect(show.mock.lastCall![0][0].label).toBe("São Paulo");
    expect(zonesOf(show.mock.lastCall![0])).toContain("America/Sao_Paulo");

    const second = finder.run("new york");
    double.fail("new york");
    await second;
    expect(zonesOf(show.mock.lastCall![0])).toEqual(["America/New_York"]);
  });

  it("ignores a late answer to an older text, and any answer after a reset", async () => {
    const double = searchDouble();
    const show = vi.fn();
    const finder = createCitySearch(double.search, show);
    const older = finder.run("lis");
    const newer = finder.run("lisb");
    double.answer("lisb", []);
    await newer;
    double.answer("lis", [saoPauloPlace]);
    await older;
    expect(show).toHaveBeenCalledTimes(1);
    expect(show.mock.lastCall![0].map((c: PlaceChoice) => c.tz)).toEqual(["Europe/Lisbon"]);

    const afterPick = finder.run("tokyo");
    finder.reset();
    double.answer("tokyo", [saoPauloPlace]);
    await afterPick;
    expect(show).toHaveBeenCalledTimes(1);
  });

  it("matches zones alone without a place search", async () => {
    const show = vi.fn();
    await createCitySearch(undefined, show).run("chicago");
    expect(zonesOf(show.mock.lastCall![0])).toEqual(["America/Chicago"]);
  });
});
