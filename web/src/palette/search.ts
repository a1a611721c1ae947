// What the palette lists for a typed text: events, bookmarks and commands.
import { filterBookmarks, sortBookmarks } from "../bookmarks/bookmarks";
import type { Event } from "../model/records";
import { foldText } from "../model/text";
import type { Bookmark } from "../store/records";
import type { PaletteCommand } from "./commandTable";

export const emptyCommandCount = 6;
export const eventLimit = 40;
export const bookmarkLimit = 8;
export const descriptionSearchLength = 500;

export interface PaletteResults {
  events: Event[];
  bookmarks: Bookmark[];
  commands: PaletteCommand[];
}

// The folded search text of each event, made once per list of visible events.
const foldedTexts = new WeakMap<readonly Event[], string[]>();

function eventText(event: Event): string {
  const people = (event.attendees ?? []).flatMap((attendee) => [attendee.name ?? "", attendee.email ?? ""]);
  return foldText(
    [event.title, event.location ?? "", event.organizer ?? "", ...people, (event.description ?? "").slice(0, descriptionSearchLength)].join(" "),
  );
}

export function foldedEventTexts(visible: readonly Event[]): string[] {
  let texts = foldedTexts.get(visible);
  if (!texts) {
    texts = visible.map(eventText);
    foldedTexts.set(visible, texts);
  }
  return texts;
}

export function paletteSearch(
  text: string,
  visible: readonly Event[],
  bookmarks: readonly Bookmark[],
  commands: readonly PaletteCommand[],
  now: number,
): PaletteResults {
  const q = foldText(text.trim());
  const shownCommands = q === "" ? commands.slice(0, emptyCommandCount) : commands.filter((command) => foldText(command.label).includes(q));
  if (q.length < 2) return { events: [], bookmarks: [], commands: shownCommands };

  const words = q.split(/\s+/).filter(Boolean);
  const texts = foldedEventTexts(visible);
  const upcoming: Event[] = [];
  const ended: Event[] = [];
  for (let i = 0; i < visible.length; i++) {
    const folded = texts[i]!;
    if (!words.every((word) => folded.includes(word))) continue;
    const event = visible[i]!;
    (event.end >= now ? upcoming : ended).push(event);
  }
  upcoming.sort((a, b) => a.start - b.start);
  ended.sort((a, b) => b.start - a.start);
  const events = [...upcoming, ...ended].slice(0, eventLimit);
  const foundBookmarks = sortBookmarks(filterBookmarks(bookmarks, text)).slice(0, bookmarkLimit);
  return { events, bookmarks: foundBookmarks, commands: shownCommands };
}

/** A bookmark's hint: its address without an http(s) scheme, at most 40 characters. */
export function bookmarkHint(url: string): string {
  return url.replace(/^https?:\/\//i, "").slice(0, 40);
}

/** A bookmark's label: "group: title", or its title. */
export function bookmarkLabel(bookmark: Bookmark): string {
  return bookmark.group ? `${bookmark.group}: ${bookmark.title}` : bookmark.title;
}
