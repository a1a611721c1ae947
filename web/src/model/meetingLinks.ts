// Meeting links: which provider a join link belongs to, found in free text.
import { unwrapRedirects } from "./text";

export interface MeetingLink {
  url: string;
  provider: string;
}

export interface MeetingProvider {
  provider: string;
  pattern: RegExp;
}

// Characters a link runs on over.
const L = "[^\\s\"'<>()\\[\\]{}|\\\\^`]";
// A host followed by a path of any kind, or by nothing; never a longer host name.
const anyPath = `(?![a-z0-9.-])(?:[/?#]${L}*)?`;

function row(provider: string, body: string): MeetingProvider {
  return { provider, pattern: new RegExp(`https://${body}`, "i") };
}

/** Tried in this order: an earlier row wins over an earlier position in the text. */
export const meetingProviders: readonly MeetingProvider[] = [
  row("Teams", `teams\\.(?:microsoft|live)\\.com/(?:l/meetup-join|meet|v2/\\?meetingjoin|dl/launcher)${L}*`),
  row("Zoom", `(?:[a-z0-9-]+\\.)?zoom(?:gov)?\\.(?:us|com)/(?:j/|my/|s/|w/|wc/join/|wc/)${L}*`),
  row("Google Meet", `meet\\.google\\.com/[a-z]{3,4}-[a-z]{4}-[a-z]{3}${L}*`),
  row("Google Meet", `meet\\.google\\.com/lookup/${L}*`),
  row("Webex", `(?:[a-z0-9-]+\\.)*webex\\.com/${L}*`),
  row("GoTo", `(?:global\\.gotomeeting\\.com/join/|meet\\.goto\\.com/|app\\.goto\\.com/meeting/)${L}*`),
  row("Whereby", `whereby\\.com${anyPath}`),
  row("Jitsi", `meet\\.jit\\.si${anyPath}`),
  row("Skype", `join\\.skype\\.com${anyPath}`),
  row("Chime", `(?:app\\.)?chime\\.aws${anyPath}`),
  row("Slack", `app\\.slack\\.com/huddle/${L}*`),
  row("BlueJeans", `(?:[a-z0-9-]+\\.)?bluejeans\\.com${anyPath}`),
  row("Zoho", `meeting\\.zoho\\.(?:com|eu|in)${anyPath}`),
  row("RingCentral", `(?:v|meetings)\\.ringcentral\\.com${anyPath}`),
  row("Discord", `(?:discord\\.gg|discord\\.com)${anyPath}`),
  row("Around", `(?:meet\\.)?around\\.co${anyPath}`),
];

const trailingPunctuation = /[.,;:!?)\]>'"]+$/;

/** The first meeting link in the texts, taken in the caller's order. */
export function detectMeetingLink(...texts: (string | null | undefined)[]): MeetingLink | undefined {
  for (const raw of texts) {
    if (!raw) continue;
    const text = unwrapRedirects(raw);
    for (const { provider, pattern } of meetingProviders) {
      const match = pattern.exec(text);
      if (match) return { url: match[0].replace(trailingPunctuation, ""), provider };
    }
  }
  return undefined;
}

/** The provider of a meeting link, else the link's host without "www.", else "Link". */
export function linkLabel(url: string): string {
  const meeting = detectMeetingLink(url);
  if (meeting) return meeting.provider;
  try {
    const host = new URL(url.trim()).hostname;
    if (!host) return "Link";
    return host.replace(/^www\./i, "");
  } catch {
    return "Link";
  }
}
