// A generated ICS feed and a bare ical.js expansion of it, for the parse benchmark.
import ICAL from "ical.js";
import { addDays } from "../i18n/dates";

// A fixed pseudo-random sequence, so every run measures the same data.
let seed = 7;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);

function utc(instant: number): string {
  return new Date(instant).toISOString().replace(/[-:]/g, "").replace(/\.\d{3}/, "");
}

function wall(instant: number): string {
  return utc(instant).slice(0, 15);
}

const zone = [
  "BEGIN:VTIMEZONE",
  "TZID:Escritório",
  "BEGIN:STANDARD",
  "DTSTART:19701025T030000",
  "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
  "TZOFFSETFROM:+0200",
  "TZOFFSETTO:+0100",
  "END:STANDARD",
  "BEGIN:DAYLIGHT",
  "DTSTART:19700329T020000",
  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
  "TZOFFSETFROM:+0100",
  "TZOFFSETTO:+0200",
  "END:DAYLIGHT",
  "END:VTIMEZONE",
];

/** A feed of `count` events, one in fifty a weekly series in the feed's own zone. */
export function generatedFeed(count: number, today: number): string {
  seed = 7;
  const lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//EN", "X-WR-CALNAME:Bench", ...zone];
  for (let i = 0; i < count; i++) {
    const start = addDays(today, Math.floor((random() - 0.3) * 600)) + Math.floor(random() * 20) * 1_800_000;
    lines.push("BEGIN:VEVENT", `UID:ev-${i}@bench`, `DTSTAMP:${utc(today)}`);
    if (i % 50 === 0) {
      const first = addDays(today, -Math.floor(random() * 400)) + 9 * 3_600_000;
      lines.push(`DTSTART;TZID=Escritório:${wall(first)}`, `DTEND;TZID=Escritório:${wall(first + 3_600_000)}`, "RRULE:FREQ=WEEKLY");
    } else {
      lines.push(`DTSTART:${utc(start)}`, `DTEND:${utc(start + 3_600_000)}`);
    }
    lines.push(
      `SUMMARY:Reunião ${i} com o cliente`,
      "LOCATION:Sala 3\\, piso 2",
      "DESCRIPTION:Agenda:\\n1. Ponto de situação\\n2. Próximos passos\\nhttps://teams.microsoft.com/l/meetup-join/19%3a1",
      "ORGANIZER;CN=Ana Silva:mailto:ana@empresa.pt",
      "ATTENDEE;CN=Rui Costa;PARTSTAT=ACCEPTED:mailto:rui@empresa.pt",
      "ATTENDEE;PARTSTAT=NEEDS-ACTION:mailto:maria@empresa.pt",
      "X-MICROSOFT-CDO-BUSYSTATUS:BUSY",
      "END:VEVENT",
    );
  }
  lines.push("END:VCALENDAR");
  return lines.join("\r\n") + "\r\n";
}

/** ical.js alone: parse, then walk every series to the window's end. */
export function bareExpansion(text: string, from: number, to: number): number {
  const calendar = new ICAL.Component(ICAL.parse(text) as unknown[]);
  let occurrences = 0;
  for (const component of calendar.getAllSubcomponents("vevent")) {
    if (!component.hasProperty("rrule")) continue;
    const iterator = new ICAL.Event(component, { exceptions: [] }).iterator();
    for (let next = iterator.next(); next && next.toUnixTime() * 1000 <= to; next = iterator.next()) {
      if (next.toUnixTime() * 1000 >= from) occurrences++;
    }
  }
  return occurrences;
}

