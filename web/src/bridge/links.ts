import { inApp, invokeCommand } from "./host";

// The schemes the host's link opener admits; outside the application the page
// applies the same rule, so feed data cannot open javascript: or data: links.
const allowedLinkPrefixes = [
  "https://",
  "http://",
  "mailto:",
  "tel:",
  "msteams:",
  "zoommtg:",
  "zoomus:",
  "webex:",
  "webexteams:",
  "ms-outlook:",
  "outlookmail:",
  "sip:",
  "slack:",
] as const;

export function isAllowedLink(url: string): boolean {
  const text = url.trim().toLowerCase();
  return allowedLinkPrefixes.some((prefix) => text.startsWith(prefix));
}

/** Opens a link with the system (inside the application) or in a new browser tab. */
export async function openLink(url: string | null | undefined): Promise<void> {
  if (!url) return;
  if (inApp) {
    await invokeCommand("open_link", { url });
    return;
  }
  if (!isAllowedLink(url)) throw new Error("Tipo de link não permitido");
  window.open(url.trim(), "_blank", "noopener,noreferrer");
}

/** Copies text to the clipboard; completes even when the clipboard refuses. */
export async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // Clipboard interface missing or denied: fall back to the copy command.
  }
  if (typeof document === "undefined" || !document.body) return;
  const area = document.createElement("textarea");
  area.value = text;
  area.setAttribute("readonly", "");
  area.style.position = "fixed";
  area.style.top = "0";
  area.style.left = "0";
  area.style.opacity = "0";
  document.body.appendChild(area);
  try {
    area.select();
    document.execCommand("copy");
  } catch {
    // The outcome of the fallback is not examined.
  } finally {
    area.remove();
  }
}
