// The text quick add reads: the typed line beside a folded copy that keeps every
// position, so a match found in the copy can be cut from the line itself.

const combiningMarks = /[\u0300-\u036f]/g;

/**
 * Lower case without accents, one position for each position of the text: a
 * character that folds to anything but one character becomes "?"; a character
 * outside the basic plane keeps its two positions.
 */
export function foldForMatching(text: string): string {
  let out = "";
  for (const ch of text) {
    const folded = ch.toLowerCase().normalize("NFD").replace(combiningMarks, "");
    if (ch.length === 2) out += folded.length === 2 ? folded : ch;
    else out += folded.length === 1 ? folded : "?";
  }
  return out;
}

export class QuickAddScanner {
  private text: string;
  private folded: string;

  constructor(line: string) {
    this.text = line;
    this.folded = foldForMatching(line);
  }

  /** What is left of the typed line. */
  get line(): string {
    return this.text;
  }

  /** What is left of the folded copy. */
  get foldedLine(): string {
    return this.folded;
  }

  /**
   * The first match of the pattern in the folded copy, left to right, that
   * `accept` approves; it is blanked in both copies, so later rules never see
   * it. Nothing changes when no match is approved.
   */
  take(pattern: RegExp, accept: (match: RegExpExecArray, folded: string) => boolean = () => true): RegExpExecArray | null {
    const flags = pattern.flags.includes("g") ? pattern.flags : pattern.flags + "g";
    const search = new RegExp(pattern.source, flags);
    let match: RegExpExecArray | null;
    while ((match = search.exec(this.folded)) !== null) {
      if (match[0].length === 0) {
        search.lastIndex += 1;
        continue;
      }
      if (accept(match, this.folded)) {
        this.blank(match.index, match.index + match[0].length);
        return match;
      }
    }
    return null;
  }

  /** Blanks the positions from `start` up to `end` in both copies. */
  blank(start: number, end: number): void {
    const spaces = " ".repeat(end - start);
    this.text = this.text.slice(0, start) + spaces + this.text.slice(end);
    this.folded = this.folded.slice(0, start) + spaces + this.folded.slice(end);
  }
}
