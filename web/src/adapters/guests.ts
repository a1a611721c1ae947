// The guest addresses of a draft, as both providers receive them.
import { emailPattern } from "../events/messages";

/** Addresses in the guest text: lower-cased, shaped like e-mail, first-seen order, no repeats. */
export function guestList(text: string | null | undefined): string[] {
  const seen = new Set<string>();
  for (const piece of (text ?? "").split(/[,;\s]+/)) {
    const address = piece.trim().toLowerCase();
    if (address !== "" && emailPattern.test(address)) seen.add(address);
  }
  return [...seen];
}

/** True when the new list has another length or an address the old one lacks. */
export function guestsChanged(next: readonly string[], old: readonly string[]): boolean {
  if (next.length !== old.length) return true;
  const before = new Set(old);
  return next.some((address) => !before.has(address));
}
