// End-to-end encryption of a share and the strong-password generator. Both
// draw only on the platform's secure random source.

export interface EncryptedShare {
  /** base64(IV) ":" base64(ciphertext and tag) */
  payload: string;
  /** The raw 256-bit key in base64: 44 characters. */
  key: string;
}

const ivBytes = 12;

/** Standard base64 with padding. Chunked: spreading a large array overflows the stack. */
export function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

export function fromBase64(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** AES-256-GCM with a fresh key and IV, no additional data. */
export async function encryptForShare(text: string): Promise<EncryptedShare> {
  const subtle = globalThis.crypto.subtle;
  const key = await subtle.generateKey({ name: "AES-GCM", length: 256 }, true, ["encrypt"]);
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(ivBytes));
  const sealed = await subtle.encrypt({ name: "AES-GCM", iv }, key, new TextEncoder().encode(text));
  const raw = await subtle.exportKey("raw", key);
  return { payload: `${toBase64(iv)}:${toBase64(new Uint8Array(sealed))}`, key: toBase64(new Uint8Array(raw)) };
}

// Look-alikes (I, O, l, 0, 1) are left out.
export const passwordClasses = [
  "ABCDEFGHJKLMNPQRSTUVWXYZ",
  "abcdefghijkmnopqrstuvwxyz",
  "23456789",
  "!#$%&*+-=?@_",
] as const;
const passwordAlphabet = passwordClasses.join("");

/** A secure random number below `count`. */
function randomBelow(count: number): number {
  const word = globalThis.crypto.getRandomValues(new Uint32Array(1))[0]!;
  return word % count;
}

/**
 * One character of each class, the rest from all of them, then shuffled.
 * A length below four still gets one of each class.
 */
export function generatePassword(length = 20): string {
  const chars = passwordClasses.map((set) => set[randomBelow(set.length)]!);
  while (chars.length < length) chars.push(passwordAlphabet[randomBelow(passwordAlphabet.length)]!);
  for (let i = chars.length - 1; i > 0; i--) {
    const j = randomBelow(i + 1);
    [chars[i], chars[j]] = [chars[j]!, chars[i]!];
  }
  return chars.join("");
}
