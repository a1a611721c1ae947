// The two-tone reminder sound, made with the Web Audio interface.

export interface ChimeTone {
  frequency: number;
  /** Seconds after the chime starts. */
  offset: number;
}

export const chimeTones: readonly ChimeTone[] = [
  { frequency: 880, offset: 0 },
  { frequency: 1318.5, offset: 0.18 },
];

type ContextFactory = () => AudioContext;

function browserContext(): AudioContext {
  const Ctor =
    (globalThis as { AudioContext?: typeof AudioContext; webkitAudioContext?: typeof AudioContext }).AudioContext ??
    (globalThis as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Ctor) throw new Error("no audio");
  return new Ctor();
}

/** One audio context for the page's life, made on the first chime. Never throws. */
export function createChime(makeContext: ContextFactory = browserContext): () => void {
  let context: AudioContext | undefined;

  function tone(ctx: AudioContext, frequency: number, at: number): void {
    const oscillator = ctx.createOscillator();
    const gain = ctx.createGain();
    oscillator.type = "sine";
    oscillator.frequency.value = frequency;
    gain.gain.setValueAtTime(0, at);
    gain.gain.linearRampToValueAtTime(0.18, at + 0.02);
    gain.gain.exponentialRampToValueAtTime(0.0001, at + 0.6);
    oscillator.connect(gain);
    gain.connect(ctx.destination);
    oscillator.start(at);
    oscillator.stop(at + 0.65);
  }

  return function playChime(): void {
    try {
      context ??= makeContext();
      // A context made without a user gesture may start suspended.
      if (context.state === "suspended") context.resume().catch(() => undefined);
      const start = context.currentTime;
      for (const { frequency, offset } of chimeTones) tone(context, frequency, start + offset);
    } catch {
      // No sound is better than a broken reminder.
    }
  };
}

export const playChime = createChime();
