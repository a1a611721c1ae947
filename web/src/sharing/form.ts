// Pure pieces of the share dialog and the history list.
import { mailtoLink } from "../events/messages";
import { dayMonthText, formatTime } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { ShareRecord } from "../store/records";

/** The typed maximum of views: at least 1; an empty field or a non-number sets none. */
export function maxAccessesOf(typed: string): number | null {
  if (typed.trim() === "") return null;
  const value = Number(typed);
  return Number.isFinite(value) ? Math.max(1, value) : null;
}

export function expiryLabel(hours: number): string {
  if (hours < 24) return translate("share.hours", { n: hours });
  if (hours === 24) return translate("share.day1");
  return translate("share.days", { n: hours / 24 });
}

/** The secret area gets the generated password on a line of its own. */
export function withPassword(content: string, password: string): string {
  return content === "" ? password : `${content}\n${password}`;
}

export function shareMailLink(recipients: readonly string[], label: string, url: string): string {
  return mailtoLink(
    recipients,
    `${translate("share.mailSubject")}: ${label}`,
    `${translate("share.mailBody")}\n\n${url}\n`,
  );
}

export function isExpired(record: Pick<ShareRecord, "expiresAt">, now: number): boolean {
  if (!record.expiresAt) return false;
  const at = Date.parse(record.expiresAt);
  return Number.isFinite(at) && at < now;
}

/** The history line's date: day, short month, hour and minute. */
export function createdText(record: Pick<ShareRecord, "created">): string {
  return `${dayMonthText(record.created, false)} ${formatTime(record.created)}`;
}
