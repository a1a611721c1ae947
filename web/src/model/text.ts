// Text helpers shared by the adapters and the views.

/** Links in free text, to make them clickable or to find bookmark suggestions. */
export const linkPattern = /(?:https?:\/\/|mailto:)[^\s<>"')\]]+/gi;

/** The trimmed text when it is one whole http(s) link with no white space. */
export function bareUrl(text: string | null | undefined): string | undefined {
  const trimmed = (text ?? "").trim();
  return /^https?:\/\/\S+$/i.test(trimmed) ? trimmed : undefined;
}

// Outlook safe links and Google search redirects; the target must be the first
// query parameter. The whole redirect runs to the first space, quote or angle.
const redirectPatterns = [
  /https:\/\/(?:[a-z0-9-]+\.)*safelinks\.protection\.outlook\.com\/\?url=([^&\s"'<>]*)[^\s"'<>]*/gi,
  /https:\/\/www\.google\.com\/url\?q=([^&\s"'<>]*)[^\s"'<>]*/gi,
];

function decodeOr(value: string): string {
  try {
    return decodeURIComponent(value);
  } catch {
    return value;
  }
}

/** Replaces every redirect link by the link it leads to. */
export function unwrapRedirects(text: string): string {
  let result = text;
  for (const pattern of redirectPatterns) {
    result = result.replace(pattern, (_, value: string) => decodeOr(value));
  }
  return result;
}

/** Line endings, rules of underscores, trailing blanks and runs of empty lines put in order. */
export function tidyText(text: string): string {
  return text
    .replace(/\r\n/g, "\n")
    .replace(/_{8,}/g, "────────")
    .replace(/[ \t]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

/** Lower case without accents, for searches that ignore both. */
export function foldText(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/[\u0300-\u036f]/g, "");
}

const namedEntities: Readonly<Record<string, string>> = {
  amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0", copy: "©", reg: "®",
  hellip: "…", mdash: "—", ndash: "–", lsquo: "‘", rsquo: "’", ldquo: "“", rdquo: "”", bull: "•",
  euro: "€", middot: "·", laquo: "«", raquo: "»", ordm: "º", ordf: "ª", deg: "°",
  aacute: "á", agrave: "à", acirc: "â", atilde: "ã", auml: "ä", ccedil: "ç",
  eacute: "é", egrave: "è", ecirc: "ê", euml: "ë", iacute: "í", igrave: "ì", icirc: "î", iuml: "ï",
  ntilde: "ñ", oacute: "ó", ograve: "ò", ocirc: "ô", otilde: "õ", ouml: "ö",
  uacute: "ú", ugrave: "ù", ucirc: "û", uuml: "ü",
  Aacute: "Á", Agrave: "À", Acirc: "Â", Atilde: "Ã", Auml: "Ä", Ccedil: "Ç",
  Eacute: "É", Egrave: "È", Ecirc: "Ê", Iacute: "Í", Oacute: "Ó", Ocirc: "Ô", Otilde: "Õ", Ouml: "Ö",
  Uacute: "Ú", Uuml: "Ü", szlig: "ß",
};

function decodeEntities(text: string): string {
  return text.replace(/&(#x[0-9a-f]+|#[0-9]+|[a-z]+);/gi, (whole, name: string) => {
    if (name[0] === "#") {
      const code = name[1] === "x" || name[1] === "X" ? Number.parseInt(name.slice(2), 16) : Number.parseInt(name.slice(1), 10);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
    }
    return Object.hasOwn(namedEntities, name) ? namedEntities[name] : whole;
  });
}

/**
 * Text content of an HTML fragment. The fragment goes into a detached
 * document (scripts never run, nothing loads, nothing reaches the page);
 * without a DOM parser a plain tag stripper with the common entities serves.
 */
function htmlTextContent(html: string): string {
  if (typeof DOMParser !== "undefined") {
    const doc = new DOMParser().parseFromString(html, "text/html");
    return doc.body?.textContent ?? "";
  }
  return decodeEntities(html.replace(/<!--[\s\S]*?-->/g, "").replace(/<\/?[a-z!][^>]*>/gi, ""));
}

function linkText(href: string, inner: string): string {
  const label = inner.replace(/<[^>]*>/g, "").trim();
  if (label === "" || label === href || /^mailto:/i.test(href)) return href;
  return `${label} (${href})`;
}

/** Plain text of a description that may be HTML. */
export function htmlToText(text: string | null | undefined): string {
  if (!text) return "";
  let result = text;
  if (/<[a-z][\s\S]*>/i.test(result)) {
    result = result
      .replace(/<br\b[^>]*>/gi, "\n")
      .replace(/<\/(?:p|div|li|tr|h\d)\s*>/gi, "\n")
      .replace(/<li\b[^>]*>/gi, "• ")
      .replace(/<a\b[^>]*?\bhref="([^"]*)"[^>]*>([\s\S]*?)<\/a\s*>/gi, (_, href: string, inner: string) =>
        linkText(href, inner),
      );
    result = htmlTextContent(result);
  }
  return tidyText(unwrapRedirects(result));
}

/** FNV-1a 32-bit over the UTF-16 code units, in base 36. Ids depend on this exact form. */
export function fnvHash(text: string): string {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 16777619);
  }
  return (hash >>> 0).toString(36);
}

/** Two secure random 32-bit numbers in base 36 after the prefix. */
export function randomId(prefix = ""): string {
  const words = new Uint32Array(2);
  globalThis.crypto.getRandomValues(words);
  return prefix + words[0].toString(36) + words[1].toString(36);
}

/** One field of a CSV line (fields are joined with ";"). */
export function csvField(value: unknown): string {
  const text = value === null || value === undefined ? "" : String(value);
  return /["\n,;]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}
