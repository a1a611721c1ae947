// One keystroke of a two-word palette search over 20,000 visible events beside a
// bare `includes` over the same events' folded texts prepared once: the ratio
// stays at 3 or below because the texts are folded once per list of visible
// events, not on every keystroke.
import { bench, describe } from "vitest";
import { addDays, MINUTE } from "../i18n/dates";
import type { Event } from "../model/records";
import { foldText } from "../model/text";
import { commandsOf, commandTable } from "./commandTable";
import { foldedEventTexts, paletteSearch } from "./search";

let seed = 7;
const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
const words = ["Reunião", "Revisão", "Planeamento", "Cliente", "Atlas", "Orion", "Equipa", "Almoço", "Sprint", "Entrega"];
const pick = () => words[Math.floor(random() * words.length)]!;

const first = new Date(2024, 0, 1).getTime();
const visible: Event[] = Array.from({ length: 20_000 }, (_, i) => {
  const start = addDays(first, Math.floor(random() * 366)) + (8 * 60 + Math.floor(random() * 40) * 15) * MINUTE;
  return {
    id: `e${i}`,
    uid: `e${i}`,
    sourceId: "local",
    title: `${pick()} ${pick()} ${i}`,
    location: `Sala ${pick()}`,
    organizer: "ana@acme.pt",
    attendees: [{ email: `p${i % 50}@acme.pt`, name: `Pessoa ${pick()}` }],
    description: `Notas sobre ${pick()} e ${pick()}. `.repeat(6),
    start,
    end: start + 45 * MINUTE,
    allDay: false,
  };
});
const commands = commandsOf(commandTable, Object.fromEntries(commandTable.map((row) => [row.id, () => undefined])));
const now = new Date(2024, 6, 1).getTime();
const query = "reuniao atlas";
foldedEventTexts(visible);
const prepared = visible.map((event) => foldText([event.title, event.location, event.organizer, event.description?.slice(0, 500)].join(" ")));
const queryWords = query.split(" ");

describe("palette search, one keystroke over 20,000 events", () => {
  bench("paletteSearch", () => {
    paletteSearch(query, visible, [], commands, now);
  });
  bench("bare includes over prepared texts", () => {
    let found = 0;
    for (const text of prepared) if (queryWords.every((word) => text.includes(word))) found++;
    if (found < 0) throw new Error("unreachable");
  });
});
