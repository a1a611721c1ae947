import { describe, expect, it } from "vitest";
import { encryptForShare, fromBase64, generatePassword, passwordClasses } from "./crypto";

async function decrypt(payload: string, key: string): Promise<string> {
  const [iv, sealed] = payload.split(":");
  const aes = await crypto.subtle.importKey("raw", fromBase64(key), "AES-GCM", false, ["decrypt"]);
  const plain = await crypto.subtle.decrypt({ name: "AES-GCM", iv: fromBase64(iv!) }, aes, fromBase64(sealed!));
  return new TextDecoder().decode(plain);
}

describe("encryptForShare", () => {
  it("writes the IV and the sealed text so that the key decrypts them", async () => {
    const text = "palavra-passe: ç€😀";
    const { payload, key } = await encryptForShare(text);
    const parts = payload.split(":");
    expect(parts).toHaveLength(2);
    expect(fromBase64(parts[0]!)).toHaveLength(12);
    expect(fromBase64(parts[1]!)).toHaveLength(new TextEncoder().encode(text).length + 16);
    expect(key).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(fromBase64(key)).toHaveLength(32);
    expect(await decrypt(payload, key)).toBe(text);
  });

  it("uses a fresh key and IV every time", async () => {
    const a = await encryptForShare("same");
    const b = await encryptForShare("same");
    expect(a.key).not.toBe(b.key);
    expect(a.payload.split(":")[0]).not.toBe(b.payload.split(":")[0]);
  });

  it("seals a text larger than one base64 chunk", async () => {
    const text = "x".repeat(100_000);
    const { payload, key } = await encryptForShare(text);
    expect(await decrypt(payload, key)).toBe(text);
  });
});

describe("generatePassword", () => {
  const alphabet = passwordClasses.join("");

  it("has 20 characters of every class and no look-alike, run after run", () => {
    expect(alphabet).toHaveLength(69);
    for (let run = 0; run < 100; run++) {
      const password = generatePassword();
      expect(password).toHaveLength(20);
      expect(password).not.toMatch(/[IOl01]/);
      for (const set of passwordClasses) expect([...password].some((c) => set.includes(c))).toBe(true);
      expect([...password].every((c) => alphabet.includes(c))).toBe(true);
    }
  });

  it("keeps every class at length 4", () => {
    for (let run = 0; run < 200; run++) {
      const password = generatePassword(4);
      expect(password).toHaveLength(4);
      expect(passwordClasses.map((set) => [...password].filter((c) => set.includes(c)).length)).toEqual([1, 1, 1, 1]);
    }
  });

  it("moves the class characters around: the first one is not always upper case", () => {
    const firsts = new Set(Array.from({ length: 200 }, () => generatePassword(4)[0]));
    expect(passwordClasses.every((set) => [...firsts].some((c) => set.includes(c!)))).toBe(true);
  });
});
