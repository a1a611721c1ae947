// Bookmarks by project: links, titles, groups, order, search, suggestions and
// the browser bookmark file. Nothing here touches the store.
import { addDays } from "../i18n/dates";
import { paletteColor } from "../model/colors";
import { detectMeetingLink } from "../model/meetingLinks";
import { eventProject } from "../model/projects";
import type { Event, Project } from "../model/records";
import { foldText, fnvHash, linkPattern, unwrapRedirects } from "../model/text";
import type { Settings } from "../store/settings";
import type { Bookmark } from "../store/records";

export type { Bookmark };

/** The schemes a bookmark may have, compared regardless of case. */
export const bookmarkSchemes = ["http:", "https:", "mailto:", "msteams:", "ms-outlook:", "slack:", "zoommtg:", "tel:"] as const;

/** `bookmarkProject` value of the section of bookmarks without project. */
export const generalSection = "__general";
export const groupNameLimit = 40;

// Links that only lead elsewhere or are no working page of a client.
const suggestionExclusions = ["safelinks", "aka.ms/", "go.microsoft.com", "support.google.", "privacy", "unsubscribe"];
const suggestionLimit = 12;

// Host name of two or more labels, optional port, optional path.
const hostLike = /^[\p{L}\p{N}_-]+(?:\.[\p{L}\p{N}_-]+)+(?::\d+)?(?:\/\S*)?$/u;

/** The link to store, or null when the text is no link a bookmark may hold. */
export function normaliseBookmarkUrl(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const lower = trimmed.toLowerCase();
  if (bookmarkSchemes.some((scheme) => lower.startsWith(scheme))) {
    let url: URL;
    try {
      url = new URL(trimmed);
    } catch {
      return null;
    }
    if ((url.protocol === "http:" || url.protocol === "https:") && url.hostname === "") return null;
    return trimmed;
  }
  return hostLike.test(trimmed) ? `https://${trimmed}` : null;
}

/** Host name without "www."; the scheme for links without host; the text itself when it is no URL. */
export function siteName(link: string): string {
  try {
    const url = new URL(link);
    if (url.hostname) return url.hostname.replace(/^www\./i, "");
    return url.protocol.replace(/:$/, "");
  } catch {
    return link;
  }
}

/** A readable title from the link's last path segment, else the site name. */
export function titleFromUrl(link: string): string {
  try {
    const segments = new URL(link).pathname.split("/").filter((segment) => segment !== "");
    const decoded = decodeURIComponent(segments.at(-1) ?? "");
    const name = decoded
      .replace(/\.(?:aspx|htm|html|php)$/i, "")
      .replace(/[-_+]+/g, " ")
      .trim();
    // Ids (hashes, GUIDs) say nothing; they are tested before their dashes become blanks.
    const isId = /^[0-9a-f-]{16,}$/i.test(decoded.replace(/\.(?:aspx|htm|html|php)$/i, ""));
    if (name !== "" && name.length < 60 && !isId) return `${name} (${siteName(link)})`;
    return siteName(link);
  } catch {
    return link;
  }
}

/** The key that makes group names equal regardless of case, accents and blanks. */
export function groupKey(name: string): string {
  return foldText(name.trim()).replace(/\s+/g, " ");
}

/** The group name to store: an existing written form of the same key, else the cleaned text; undefined for none. */
export function canonicalGroup(name: string | undefined | null, bookmarks: readonly Bookmark[]): string | undefined {
  const cleaned = (name ?? "").replace(/\s+/g, " ").trim().slice(0, groupNameLimit);
  if (cleaned === "") return undefined;
  const key = groupKey(cleaned);
  return bookmarks.find((bookmark) => bookmark.group && groupKey(bookmark.group) === key)?.group ?? cleaned;
}

function compareFolded(a: string, b: string): number {
  const fa = foldText(a);
  const fb = foldText(b);
  return fa < fb ? -1 : fa > fb ? 1 : 0;
}

export interface GroupName {
  name: string;
  key: string;
  /** Some bookmark of the key belongs to the project asked about. */
  marked: boolean;
  count: number;
}

/** One name per group key; the project's groups first, then by name. */
export function groupNames(bookmarks: readonly Bookmark[], project: string | null): GroupName[] {
  const byKey = new Map<string, GroupName>();
  for (const bookmark of bookmarks) {
    if (!bookmark.group) continue;
    const key = groupKey(bookmark.group);
    const entry = byKey.get(key) ?? { name: bookmark.group, key, marked: false, count: 0 };
    entry.count += 1;
    if ((bookmark.projectId ?? null) === project) entry.marked = true;
    byKey.set(key, entry);
  }
  return [...byKey.values()].sort((a, b) => Number(b.marked) - Number(a.marked) || compareFolded(a.name, b.name));
}

/** Pinned first, then the most opened, then by title. */
export function sortBookmarks(list: readonly Bookmark[]): Bookmark[] {
  return [...list].sort((a, b) => {
    const pinned = Number(Boolean(b.pinned)) - Number(Boolean(a.pinned));
    if (pinned !== 0) return pinned;
    const opens = (b.opens ?? 0) - (a.opens ?? 0);
    if (opens !== 0) return opens;
    return a.title < b.title ? -1 : a.title > b.title ? 1 : 0;
  });
}

export interface BookmarkGroup {
  /** Null for the loose bookmarks. */
  name: string | null;
  key: string;
  bookmarks: Bookmark[];
}

/** Loose bookmarks first, then one entry per group by name; each sorted by `sortBookmarks`. */
export function groupBookmarks(list: readonly Bookmark[]): BookmarkGroup[] {
  const loose: Bookmark[] = [];
  const groups = new Map<string, { name: string; members: Bookmark[] }>();
  for (const bookmark of list) {
    if (!bookmark.group) {
      loose.push(bookmark);
      continue;
    }
    const key = groupKey(bookmark.group);
    const group = groups.get(key) ?? { name: bookmark.group, members: [] };
    group.members.push(bookmark);
    groups.set(key, group);
  }
  const named = [...groups.entries()]
    .sort(([, a], [, b]) => compareFolded(a.name, b.name))
    .map(([key, group]) => ({ name: group.name, key, bookmarks: sortBookmarks(group.members) }));
  return loose.length > 0 ? [{ name: null, key: "", bookmarks: sortBookmarks(loose) }, ...named] : named;
}

/** Every folded word in title, link, note and group; with a group, only that group's bookmarks. */
export function filterBookmarks(list: readonly Bookmark[], search: string, group?: string | null): readonly Bookmark[] {
  const words = foldText(search.trim()).split(/\s+/).filter(Boolean);
  const key = group ? groupKey(group) : null;
  if (words.length === 0 && key === null) return list;
  return list.filter((bookmark) => {
    if (key !== null && (!bookmark.group || groupKey(bookmark.group) !== key)) return false;
    if (words.length === 0) return true;
    const text = foldText([bookmark.title, bookmark.url, bookmark.note ?? "", bookmark.group ?? ""].join(" "));
    return words.every((word) => text.includes(word));
  });
}

/** The project a bookmark is shown under: its own when that project still exists. */
export function effectiveProject(bookmark: Bookmark, projects: readonly Project[]): Project | undefined {
  return bookmark.projectId === null ? undefined : projects.find((project) => project.id === bookmark.projectId);
}

export interface BookmarkSuggestion {
  url: string;
  title: string;
  count: number;
  latest: number;
}

/** Links of the project's recent and coming events that are no bookmark yet, the most frequent first. */
export function suggestBookmarks(
  events: readonly Event[],
  settings: Pick<Settings, "eventProjects" | "projects">,
  bookmarks: readonly Bookmark[],
  project: string | null,
  now: number,
): BookmarkSuggestion[] {
  const from = addDays(now, -60);
  const to = addDays(now, 30);
  const known = new Set(bookmarks.map((bookmark) => bookmark.url));
  const found = new Map<string, { count: number; latest: number }>();
  for (const event of events) {
    if (event.end < from || event.start > to || event.kind === "holiday") continue;
    if ((eventProject(event, settings)?.id ?? null) !== project) continue;
    const text = unwrapRedirects([event.location ?? "", event.description ?? ""].join("\n"));
    const links = new Set<string>();
    for (const match of text.match(new RegExp(linkPattern.source, "gi")) ?? []) {
      const link = match.replace(/[.,;:!?]+$/, "");
      if (!/^https?:\/\//i.test(link) || known.has(link) || link === event.meetingUrl) continue;
      if (detectMeetingLink(link)) continue;
      const lower = link.toLowerCase();
      if (suggestionExclusions.some((part) => lower.includes(part))) continue;
      links.add(link);
    }
    for (const link of links) {
      const seen = found.get(link);
      found.set(link, seen ? { count: seen.count + 1, latest: Math.max(seen.latest, event.start) } : { count: 1, latest: event.start });
    }
  }
  return [...found.entries()]
    .sort(([, a], [, b]) => b.count - a.count || b.latest - a.latest)
    .slice(0, suggestionLimit)
    .map(([url, { count, latest }]) => ({ url, title: titleFromUrl(url), count, latest }));
}

/** A palette colour chosen by the site, the same for every link of one site. */
export function bookmarkColor(link: string): string {
  return paletteColor(parseInt(fnvHash(siteName(link)), 36) % 12);
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

const seconds = (instant: number) => String(Math.floor(instant / 1000));

/** The folder name of a project: "client - name", or its name. */
export function projectFolderName(project: Project): string {
  return project.client ? `${project.client} - ${project.name}` : project.name;
}

/** A bookmark file in the Netscape format that Edge and Chrome import. */
export function bookmarksHtml(bookmarks: readonly Bookmark[], projects: readonly Project[], generalName: string, exportedAt: number): string {
  const lines = [
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
    '<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">',
    "<TITLE>Bookmarks</TITLE>",
    "<H1>Bookmarks</H1>",
    "<DL><p>",
  ];
  const pad = (depth: number) => " ".repeat(depth * 4);
  const folder = (depth: number, name: string, content: () => void) => {
    lines.push(`${pad(depth)}<DT><H3 ADD_DATE="${seconds(exportedAt)}">${escapeHtml(name)}</H3>`);
    lines.push(`${pad(depth)}<DL><p>`);
    content();
    lines.push(`${pad(depth)}</DL><p>`);
  };
  const link = (depth: number, bookmark: Bookmark) => {
    lines.push(`${pad(depth)}<DT><A HREF="${escapeHtml(bookmark.url)}" ADD_DATE="${seconds(bookmark.created)}">${escapeHtml(bookmark.title)}</A>`);
    if (bookmark.note) lines.push(`${pad(depth)}<DD>${escapeHtml(bookmark.note)}`);
  };

  const sections = new Map<string | null, Bookmark[]>();
  for (const bookmark of bookmarks) {
    const id = effectiveProject(bookmark, projects)?.id ?? null;
    sections.set(id, [...(sections.get(id) ?? []), bookmark]);
  }
  folder(1, "orvalis", () => {
    for (const [id, members] of sections) {
      const project = id === null ? undefined : projects.find((candidate) => candidate.id === id);
      folder(2, project ? projectFolderName(project) : generalName, () => {
        for (const entry of groupBookmarks(members)) {
          if (entry.name === null) entry.bookmarks.forEach((bookmark) => link(3, bookmark));
          else folder(3, entry.name, () => entry.bookmarks.forEach((bookmark) => link(4, bookmark)));
        }
      });
    }
  });
  lines.push("</DL><p>");
  return lines.join("\n");
}
