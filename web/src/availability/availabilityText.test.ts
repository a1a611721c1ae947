import { beforeEach, describe, expect, it } from "vitest";
import { setLanguage } from "../i18n/translate";
import type { FreeDay } from "../model/freeSlots";
import { availabilitySummary, availabilityText, slotKey, withoutLeftOut } from "./availabilityText";

// Instants fixed in UTC, so Tokyo (UTC+9) and São Paulo (UTC−3) read the same in
// every test zone; the page's own times come from the Date getters. Between 09:00
// and 13:00 UTC the date is the same from UTC−9 to UTC+11.
const utc = (day: number, h: number, m = 0) => Date.UTC(2024, 4, day, h, m);
const local = (instant: number) => {
  const d = new Date(instant);
  return `${String(d.getHours()).padStart(2, "0")}:${String(d.getMinutes()).padStart(2, "0")}`;
};
const localDay = (instant: number) => {
  const d = new Date(instant);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
};

const wed = utc(8, 9);
const thu = utc(9, 10);
// A day without slots between two with slots: it is left out of the text.
const days: FreeDay[] = [
  { day: localDay(wed), slots: [{ start: utc(8, 9), end: utc(8, 10, 30) }, { start: utc(8, 11), end: utc(8, 11, 45) }] },
  { day: localDay(wed) + 1, slots: [] },
  { day: localDay(thu), slots: [{ start: utc(9, 10), end: utc(9, 11) }] },
];

const labels: Record<string, string> = { "Asia/Tokyo": "Tóquio", "America/Sao_Paulo": "São Paulo" };
const labelOf = (zone: string) => labels[zone] ?? zone;

describe("the availability text", () => {
  beforeEach(() => setLanguage("pt"));

  it("lists the days with slots in the page's zone", () => {
    expect(availabilityText(days, [], "Lisboa", labelOf)).toBe(
      [
        "Tenho disponibilidade nos seguintes horários (Lisboa):",
        "",
        "Quarta-feira, 8 de maio",
        `  ${local(utc(8, 9))}–${local(utc(8, 10, 30))}`,
        `  ${local(utc(8, 11))}–${local(utc(8, 11, 45))}`,
        "Quinta-feira, 9 de maio",
        `  ${local(utc(9, 10))}–${local(utc(9, 11))}`,
      ].join("\n"),
    );
  });

  it("adds every other zone in brackets, in the order given", () => {
    expect(availabilityText(days.slice(0, 1), ["Asia/Tokyo", "America/Sao_Paulo"], "Lisboa", labelOf)).toBe(
      [
        "Tenho disponibilidade nos seguintes horários (Lisboa / Tóquio / São Paulo):",
        "",
        "Quarta-feira, 8 de maio",
        `  ${local(utc(8, 9))}–${local(utc(8, 10, 30))} Lisboa (18:00–19:30 Tóquio, 06:00–07:30 São Paulo)`,
        `  ${local(utc(8, 11))}–${local(utc(8, 11, 45))} Lisboa (20:00–20:45 Tóquio, 08:00–08:45 São Paulo)`,
      ].join("\n"),
    );
  });

  it("is the intro line and an empty line when no day has a slot", () => {
    const empty: FreeDay[] = [{ day: localDay(wed), slots: [] }];
    expect(availabilityText(empty, [], "Lisboa", labelOf)).toBe("Tenho disponibilidade nos seguintes horários (Lisboa):\n");
    expect(availabilityText([], ["Asia/Tokyo"], "Lisboa", labelOf)).toBe("Tenho disponibilidade nos seguintes horários (Lisboa / Tóquio):\n");
    expect(availabilitySummary(empty)).toBe("0 janelas, 0 min no total");
  });

  it("speaks English too", () => {
    setLanguage("en");
    expect(availabilityText(days.slice(0, 1), [], "Lisbon", labelOf).split("\n").slice(0, 3)).toEqual([
      "I am available at the following times (Lisbon):",
      "",
      "Wednesday 8 May",
    ]);
    expect(availabilitySummary(days)).toBe("3 windows, 3 h 15 in total");
  });

  it("sums every slot of every day", () => {
    expect(availabilitySummary(days)).toBe("3 janelas, 3 h 15 no total");
  });

  it("leaves out the slots whose key is in the set", () => {
    const leftOut = new Set([slotKey(days[0]!.slots[1]!)]);
    expect(slotKey(days[0]!.slots[1]!)).toBe(`${utc(8, 11)}-${utc(8, 11, 45)}`);
    const kept = withoutLeftOut(days, leftOut);
    expect(kept.map((d) => d.slots.length)).toEqual([1, 0, 1]);
    expect(availabilitySummary(kept)).toBe("2 janelas, 2 h 30 no total");
  });
});
