// Addresses in free text (descriptions, locations) found for linking. Only
// http, https and mailto: addresses become links, so a "javascript:" text in a
// synchronised description stays text.

export type TextPiece = { text: string } | { href: string; label: string };

const addressPattern = /(?:https?:\/\/|mailto:)[^\s<>"')\]]+/gi;
export const linkShownLimit = 70;
export const linkCutLength = 67;

/** What a link shows: a long address is cut to its first 67 characters and "…". */
export function linkLabel(href: string): string {
  return href.length > linkShownLimit ? `${href.slice(0, linkCutLength)}…` : href;
}

/** The text in pieces: plain runs and links, in order. */
export function linkify(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let last = 0;
  for (const match of text.matchAll(addressPattern)) {
    const at = match.index;
    const href = match[0];
    // A bare scheme is not an address.
    if (/^(?:https?:\/\/|mailto:)$/i.test(href)) continue;
    if (at > last) pieces.push({ text: text.slice(last, at) });
    pieces.push({ href, label: linkLabel(href) });
    last = at + href.length;
  }
  if (last < text.length) pieces.push({ text: text.slice(last) });
  return pieces;
}
