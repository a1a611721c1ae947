// Entries of the unread-mail list: the count and the web mail page that shows it.
import type { Source } from "../model/records";
import type { UnreadCount } from "../store/records";
import { consumerMailNames, gmailWebUrl, outlookConsumerWebUrl, outlookWorkWebUrl } from "./config";

function isConsumerMail(email: string): boolean {
  const at = email.lastIndexOf("@");
  if (at < 0) return false;
  const domain = email.slice(at + 1).toLowerCase();
  return consumerMailNames.some((name) => domain.startsWith(name));
}

export function unreadLink(source: Pick<Source, "kind" | "email">): string {
  const email = source.email ?? "";
  if (source.kind === "google") return `${gmailWebUrl}/mail/u/?authuser=${encodeURIComponent(email)}`;
  return isConsumerMail(email) ? `${outlookConsumerWebUrl}/mail/0/` : `${outlookWorkWebUrl}/mail/`;
}

/** The unread entry of a Google or Microsoft source; a null count is not known. */
export function unreadEntry(source: Source, count: number | null): UnreadCount {
  return {
    id: source.id,
    label: source.email || source.name,
    count,
    kind: source.kind === "google" ? "google" : "microsoft",
    link: unreadLink(source),
  };
}

/** The first of the values that is a number, else null. */
export function firstCount(...values: unknown[]): number | null {
  for (const value of values) {
    if (typeof value === "number" && Number.isFinite(value)) return value;
  }
  return null;
}
