import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "../bridge/fakeHost.fixture";
import type { Source } from "../model/records";

afterEach(() => {
  vi.unstubAllGlobals();
});

const source: Source = { id: "hol-PT", kind: "holidays", name: "Feriados: Portugal", color: "#4F6BED", enabled: true, country: "pt" };

type Reply = { status: number; body: unknown };

/** The holiday module over a fake host answering each URL from the table (404 otherwise). */
async function setup(replies: Record<string, Reply>, language = "pt") {
  const host = fakeHost();
  host.answer("http_fetch", (args) => {
    const url = (args!.req as { url: string }).url;
    const reply = replies[url] ?? { status: 404, body: "" };
    return { status: reply.status, body: typeof reply.body === "string" ? reply.body : JSON.stringify(reply.body), contentType: "application/json" };
  });
  await loadBridge(host);
  const translate = await import("../i18n/translate");
  translate.setLanguage(language);
  const holidays = await import("./holidays");
  const urls = () => host.calls.map((call) => (call.args!.req as { url: string }).url);
  return { holidays, urls };
}

const base = "https://date.nager.at/api/v3";
const ok = (body: unknown): Reply => ({ status: 200, body });

describe("fetchHolidays", () => {
  const year2025 = [
    { date: "2025-10-26", localName: "Dia de teste", name: "Test Day", global: true },
    { date: "2025-06-13", localName: "Santo António", name: "St. Anthony's Day", global: false },
    { date: "2025-12-25", localName: "Natal", name: "Christmas Day", global: true },
  ];

  it("asks for every year of the range in order and skips regional holidays", async () => {
    const { holidays, urls } = await setup({
      [`${base}/PublicHolidays/2024/PT`]: ok([{ date: "2024-12-25", localName: "Natal", name: "Christmas Day", global: true }]),
      [`${base}/PublicHolidays/2025/PT`]: ok(year2025),
    });
    const events = await holidays.fetchHolidays(source, new Date(2024, 11, 1).getTime(), new Date(2025, 11, 31).getTime());
    expect(urls()).toEqual([`${base}/PublicHolidays/2024/PT`, `${base}/PublicHolidays/2025/PT`]);
    expect(events.map((event) => event.startDate)).toEqual(["2024-12-25", "2025-10-26", "2025-12-25"]);
  });

  it("ends a holiday on the day the clocks go back at the next local midnight", async () => {
    const { holidays } = await setup({ [`${base}/PublicHolidays/2025/PT`]: ok(year2025) });
    const [event] = await holidays.fetchHolidays(source, new Date(2025, 0, 1).getTime(), new Date(2025, 5, 1).getTime());
    expect(event).toEqual({
      id: "hol-PT:2025-10-26:Test Day",
      uid: "PT:Test Day",
      sourceId: "hol-PT",
      title: "Dia de teste (PT)",
      start: new Date(2025, 9, 26).getTime(),
      end: new Date(2025, 9, 27).getTime(),
      allDay: true,
      startDate: "2025-10-26",
      endDate: "2025-10-27",
      busy: false,
      kind: "holiday",
    });
  });

  it("names holidays in English outside Portuguese and asks for Portugal without a country", async () => {
    const { holidays, urls } = await setup({ [`${base}/PublicHolidays/2025/PT`]: ok(year2025) }, "en");
    const events = await holidays.fetchHolidays({ ...source, country: undefined }, new Date(2025, 0, 1).getTime(), new Date(2025, 0, 2).getTime());
    expect(urls()).toEqual([`${base}/PublicHolidays/2025/PT`]);
    expect(events[0]!.title).toBe("Test Day (PT)");
  });

  it("fails the whole run when one year fails", async () => {
    const { holidays } = await setup({ [`${base}/PublicHolidays/2025/PT`]: ok(year2025), [`${base}/PublicHolidays/2026/PT`]: { status: 503, body: "" } });
    await expect(holidays.fetchHolidays(source, new Date(2025, 0, 1).getTime(), new Date(2026, 0, 2).getTime())).rejects.toThrow("HTTP 503");
  });
});

describe("listCountries", () => {
  it("sorts the service's countries by name", async () => {
    const { holidays, urls } = await setup({
      [`${base}/AvailableCountries`]: ok([
        { countryCode: "PT", name: "Portugal" },
        { countryCode: "AX", name: "Åland Islands" },
        { countryCode: "AL", name: "Albania" },
        { countryCode: "ZW", name: "Zimbabwe" },
      ]),
    });
    expect((await holidays.listCountries()).map((country) => country.countryCode)).toEqual(["AX", "AL", "PT", "ZW"]);
    expect(urls()).toEqual([`${base}/AvailableCountries`]);
  });

  it.each([
    ["an error status", { status: 500, body: "" }],
    ["a body that is no JSON", { status: 200, body: "<html>" }],
    ["an answer that is no list", ok({ error: "x" })],
  ])("falls back to the fixed list on %s", async (_, reply) => {
    const { holidays } = await setup({ [`${base}/AvailableCountries`]: reply });
    const countries = await holidays.listCountries();
    expect(countries).toEqual(holidays.fallbackCountries);
    expect(countries.map((country) => country.countryCode).join(" ")).toBe("PT ES FR DE GB IE NL BE CH IT US CA BR MX AO MZ");
  });
});
