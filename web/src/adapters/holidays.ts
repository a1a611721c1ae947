// Public holidays of one country, from the Nager.Date v3 web API.
import { fetchJson } from "../bridge/fetch";
import { addDays, dateKey, parseDateKey } from "../i18n/dates";
import { currentLanguage } from "../i18n/translate";
import type { Event, Source } from "../model/records";

export const holidaysBase = "https://date.nager.at/api/v3";

export interface Country {
  countryCode: string;
  name: string;
}

interface PublicHoliday {
  date: string;
  localName?: string;
  name?: string;
  global?: boolean;
}

/** The countries offered when the service cannot list its own. */
export const fallbackCountries: readonly Country[] = Object.freeze([
  { countryCode: "PT", name: "Portugal" },
  { countryCode: "ES", name: "Spain" },
  { countryCode: "FR", name: "France" },
  { countryCode: "DE", name: "Germany" },
  { countryCode: "GB", name: "United Kingdom" },
  { countryCode: "IE", name: "Ireland" },
  { countryCode: "NL", name: "Netherlands" },
  { countryCode: "BE", name: "Belgium" },
  { countryCode: "CH", name: "Switzerland" },
  { countryCode: "IT", name: "Italy" },
  { countryCode: "US", name: "United States" },
  { countryCode: "CA", name: "Canada" },
  { countryCode: "BR", name: "Brazil" },
  { countryCode: "MX", name: "Mexico" },
  { countryCode: "AO", name: "Angola" },
  { countryCode: "MZ", name: "Mozambique" },
].map((country) => Object.freeze(country)));

function holidayEvent(holiday: PublicHoliday, source: Source, country: string, portuguese: boolean): Event {
  const start = parseDateKey(holiday.date);
  // The next date's midnight, not start + 24 h: days are 23 or 25 hours long when the clocks change.
  const endDate = dateKey(addDays(start, 1));
  const english = holiday.name ?? "";
  const shown = (portuguese ? holiday.localName : holiday.name) ?? english;
  return {
    id: `${source.id}:${holiday.date}:${english}`,
    uid: `${country}:${english}`,
    sourceId: source.id,
    title: `${shown} (${country})`,
    start,
    end: parseDateKey(endDate),
    allDay: true,
    startDate: holiday.date,
    endDate,
    busy: false,
    kind: "holiday",
  };
}

/** Nationwide holidays of the source's country for every calendar year the range touches. */
export async function fetchHolidays(source: Source, from: number, to: number): Promise<Event[]> {
  const country = (source.country || "PT").toUpperCase();
  const portuguese = currentLanguage() === "pt";
  const events: Event[] = [];
  const last = new Date(to).getFullYear();
  for (let year = new Date(from).getFullYear(); year <= last; year++) {
    const holidays = await fetchJson<PublicHoliday[]>(`${holidaysBase}/PublicHolidays/${year}/${encodeURIComponent(country)}`);
    for (const holiday of holidays) {
      if (holiday.global === false) continue;
      events.push(holidayEvent(holiday, source, country, portuguese));
    }
  }
  return events;
}

/** The service's countries by name; on any failure the fixed list. */
export async function listCountries(): Promise<Country[]> {
  try {
    const countries = await fetchJson<Country[]>(`${holidaysBase}/AvailableCountries`);
    if (!Array.isArray(countries)) throw new Error("not a list");
    return [...countries].sort((a, b) => String(a.name).localeCompare(String(b.name)));
  } catch {
    return fallbackCountries.map((country) => ({ ...country }));
  }
}
