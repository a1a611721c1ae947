// Entries of a parsed store document that are not records of the right shape.
// A document can parse and still hold a null event or a number where a list
// of events belongs (a hand edit, a write of an older build); such entries are
// left out on loading, so one of them cannot stop the page from starting.

type Json = Record<string, unknown>;

export type DocumentRole = "settings" | "cache" | "local" | "notes" | "noteMeta" | "bookmarks" | "shares" | "meta";

export interface CleanDocument {
  value: unknown;
  /** How many entries were left out. */
  dropped: number;
}

function isRecord(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const isText = (value: unknown): value is string => typeof value === "string";
const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** What every reader of an event relies on: an id and its two instants. */
function isEvent(value: unknown): boolean {
  return isRecord(value) && isText(value.id) && isNumber(value.start) && isNumber(value.end);
}

function isSource(value: unknown): boolean {
  return isRecord(value) && isText(value.id) && isText(value.kind);
}

class Cleaner {
  dropped = 0;

  /** The entries of a list that pass; a value that is no list counts as one entry left out. */
  list(value: unknown, keep: (entry: unknown) => boolean): unknown[] | undefined {
    if (!Array.isArray(value)) {
      this.dropped++;
      return undefined;
    }
    const kept = value.filter(keep);
    this.dropped += value.length - kept.length;
    return kept;
  }

  /** The members of a map whose values pass. */
  map(value: Json, keep: (entry: unknown) => boolean): Json {
    const kept: Json = {};
    for (const [key, entry] of Object.entries(value)) {
      if (keep(entry)) kept[key] = entry;
      else this.dropped++;
    }
    return kept;
  }

  /** A list member of a record: cleaned when present; removed (so the default applies) when no list. */
  listField(record: Json, key: string, keep: (entry: unknown) => boolean): void {
    if (!Object.hasOwn(record, key) || record[key] === undefined) return;
    const kept = this.list(record[key], keep);
    if (kept === undefined) delete record[key];
    else record[key] = kept;
  }

  events(value: unknown[]): unknown[] {
    return this.list(value, isEvent)!;
  }

  source(value: Json): Json {
    const source = { ...value };
    this.listField(source, "calendars", isRecord);
    return source;
  }

  settings(value: Json): Json {
    const settings = { ...value };
    this.listField(settings, "sources", isSource);
    if (Array.isArray(settings.sources)) settings.sources = settings.sources.map((source) => this.source(source as Json));
    this.listField(settings, "clocks", (clock) => isRecord(clock) && isText(clock.tz));
    this.listField(settings, "projects", (project) => isRecord(project) && isText(project.id));
    this.listField(settings, "workDays", isNumber);
    this.listField(settings, "myEmails", isText);
    if (isRecord(settings.eventProjects)) settings.eventProjects = this.map(settings.eventProjects, isText);
    for (const key of ["planner", "availability"] as const) {
      if (!isRecord(settings[key])) continue;
      const nested = { ...settings[key] };
      this.listField(nested, "zones", isText);
      settings[key] = nested;
    }
    if (isRecord(settings.reminders)) {
      const reminders = { ...settings.reminders };
      this.listField(reminders, "defaults", isNumber);
      settings.reminders = reminders;
    }
    return settings;
  }

  cache(value: Json): Json {
    const cache: Json = {};
    for (const [sourceId, list] of Object.entries(value)) {
      const kept = this.list(list, isEvent);
      if (kept !== undefined) cache[sourceId] = kept;
    }
    return cache;
  }

  meta(value: Json): Json {
    const meta = { ...value };
    if (Object.hasOwn(meta, "sync")) {
      if (isRecord(meta.sync)) meta.sync = this.map(meta.sync, isRecord);
      else this.drop(meta, "sync");
    }
    if (Object.hasOwn(meta, "unread")) {
      if (isRecord(meta.unread)) {
        const unread: Json = {};
        for (const [sourceId, list] of Object.entries(meta.unread)) {
          const kept = this.list(list, isRecord);
          if (kept !== undefined) unread[sourceId] = kept;
        }
        meta.unread = unread;
      } else this.drop(meta, "unread");
    }
    if (Object.hasOwn(meta, "clockWeather")) {
      if (isRecord(meta.clockWeather)) meta.clockWeather = this.map(meta.clockWeather, isRecord);
      else this.drop(meta, "clockWeather");
    }
    if (Object.hasOwn(meta, "weather") && meta.weather !== null && !isRecord(meta.weather)) this.drop(meta, "weather");
    return meta;
  }

  private drop(record: Json, key: string): void {
    if (record[key] === undefined || record[key] === null) return;
    delete record[key];
    this.dropped++;
  }
}

/**
 * The document without the entries that are not records of the right shape.
 * The value must already have the document's own shape (an object or a list).
 */
export function cleanDocument(role: DocumentRole, value: unknown): CleanDocument {
  const cleaner = new Cleaner();
  let cleaned: unknown = value;
  switch (role) {
    case "settings":
      cleaned = cleaner.settings(value as Json);
      break;
    case "cache":
      cleaned = cleaner.cache(value as Json);
      break;
    case "local":
      cleaned = cleaner.events(value as unknown[]);
      break;
    case "notes":
      cleaned = cleaner.map(value as Json, isText);
      break;
    case "noteMeta":
      cleaned = cleaner.map(value as Json, isRecord);
      break;
    case "bookmarks":
    case "shares":
      cleaned = cleaner.list(value, isRecord);
      break;
    case "meta":
      cleaned = cleaner.meta(value as Json);
      break;
  }
  return { value: cleaned, dropped: cleaner.dropped };
}
