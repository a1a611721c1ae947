// The place search behind the city field: zone names matched on the page,
// places from the geocoding service, the newest text's answer only. React-free.
import { foldText } from "../model/text";
import { canonicalZone, cityName, isValidZone, zoneList } from "../zones/zones";

/** One result of the city field. */
export interface PlaceChoice {
  label: string;
  tz: string;
  lat?: number;
  lon?: number;
  /** Secondary text: region and country, or the zone id. */
  sub: string;
}

/** What the geocoding service answers for a place (fields as it names them). */
export interface PlaceAnswer {
  name: string;
  latitude: number;
  longitude: number;
  timezone?: string;
  admin1?: string;
  country?: string;
}

export type PlaceSearch = (query: string) => Promise<readonly PlaceAnswer[]>;

export const searchDelay = 280;
export const minQueryLength = 2;
const zoneMatchLimit = 5;

let zoneIds: string[] | undefined;

/** The platform's zones under their current names, each once. */
function knownZones(): string[] {
  zoneIds ??= [...new Set(zoneList().map(canonicalZone))];
  return zoneIds;
}

/** Zones whose id (spaces read as "_") or city name holds the text, accents and case ignored; the first five. */
export function zoneMatches(text: string, zones: readonly string[] = knownZones()): PlaceChoice[] {
  const folded = foldText(text.trim());
  if (folded === "") return [];
  const asId = folded.replace(/\s+/g, "_");
  const found: PlaceChoice[] = [];
  for (const zone of zones) {
    const city = cityName(zone);
    if (foldText(zone).includes(asId) || foldText(city).includes(folded)) {
      found.push({ label: city, tz: zone, sub: zone });
      if (found.length === zoneMatchLimit) break;
    }
  }
  return found;
}

/** Places with a zone the platform accepts, named with their region and country. */
export function placeChoices(answers: readonly PlaceAnswer[]): PlaceChoice[] {
  return answers
    .filter((place) => isValidZone(place.timezone))
    .map((place) => ({
      label: place.name,
      tz: place.timezone!,
      lat: place.latitude,
      lon: place.longitude,
      sub: [place.admin1, place.country].filter((part) => part).join(", "),
    }));
}

/** Places first, then the zone matches that do not repeat a place's zone and label. */
export function mergeChoices(places: readonly PlaceChoice[], zones: readonly PlaceChoice[]): PlaceChoice[] {
  const rest = zones.filter((zone) => !places.some((place) => place.tz === zone.tz && place.label === zone.label));
  return [...places, ...rest];
}

/**
 * Answers a text with its results, or none below two characters. An answer
 * reaches `show` only while the text is still the one it was asked for, so a
 * slow older answer never replaces newer results or reopens a closed list.
 */
export function createCitySearch(search: PlaceSearch | undefined, show: (results: PlaceChoice[]) => void) {
  let current = "";

  async function run(text: string): Promise<void> {
    current = text;
    if (text.trim().length < minQueryLength) {
      show([]);
      return;
    }
    const zones = zoneMatches(text);
    let places: PlaceChoice[] = [];
    if (search) {
      try {
        places = placeChoices(await search(text.trim()));
      } catch {
        places = [];
      }
    }
    if (current !== text) return;
    show(mergeChoices(places, zones));
  }

  /** Forgets the asked text: later answers are dropped. */
  function reset(): void {
    current = "";
  }

  return { run, reset };
}
