import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "../bridge/fakeHost.fixture";
import type { ShareRecord } from "../store/records";
import { fromBase64 } from "./crypto";
import type { ShareInput } from "./share";

afterEach(() => {
  vi.unstubAllGlobals();
});

const input = (over: Partial<ShareInput> = {}): ShareInput => ({
  type: "text",
  content: "  olá mundo \n",
  label: "",
  e2e: false,
  expiresIn: 24,
  burnAfterRead: true,
  maxAccesses: null,
  password: "",
  ...over,
});

const okBody = { url: "https://vessora.pt/s/abc", revoke_url: "https://vessora.pt/r/abc", expires_at: "2024-05-09T10:00:00Z" };

/** The sharing module over a fake host whose `vessora_share` answers `status` and `body`. */
async function withAnswer(status: number, body: unknown) {
  const host = fakeHost();
  host.answer("vessora_share", () => ({
    status,
    body: typeof body === "string" ? body : JSON.stringify(body),
    contentType: "application/json",
  }));
  await loadBridge(host);
  const sharing = await import("./share");
  const { clientStore } = await import("../store/clientStore");
  const translate = await import("../i18n/translate");
  const sent = () => host.calls.filter((call) => call.cmd === "vessora_share").map((call) => call.args!.body as Record<string, unknown>);
  return { host, sharing, store: clientStore, translate, sent };
}

async function decrypt(payload: string, key: string): Promise<string> {
  const [iv, sealed] = payload.split(":");
  const aes = await crypto.subtle.importKey("raw", fromBase64(key), "AES-GCM", false, ["decrypt"]);
  return new TextDecoder().decode(await crypto.subtle.decrypt({ name: "AES-GCM", iv: fromBase64(iv!) }, aes, fromBase64(sealed!)));
}

describe("createShare", () => {
  it("sends the trimmed text unencrypted, records it at the head of the history and answers the bare link", async () => {
    const { sharing, store, sent } = await withAnswer(201, { ...okBody, is_encrypted: false });
    const before = Date.now();
    const result = await sharing.createShare(input({ projectId: "p1" }));
    expect(sent()).toEqual([{ share_type: "text", content: "olá mundo", is_encrypted: false, burn_after_read: true, expires_in: 24 }]);
    expect(Object.keys(sent()[0]!)).toEqual(["share_type", "content", "is_encrypted", "burn_after_read", "expires_in"]);
    expect(result.url).toBe("https://vessora.pt/s/abc");
    expect(result.warning).toBeNull();
    expect(result.record).toMatchObject({
      label: "Texto",
      type: "text",
      url: "https://vessora.pt/s/abc",
      revokeUrl: "https://vessora.pt/r/abc",
      expiresAt: "2024-05-09T10:00:00Z",
      encrypted: false,
      burnAfterRead: true,
      projectId: "p1",
    });
    expect(result.record.id).toMatch(/^s[0-9a-z]+$/);
    expect(result.record.created).toBeGreaterThanOrEqual(before);
    expect(result.record.created).toBeLessThanOrEqual(Date.now());
    expect(store.getState().shares).toEqual([result.record]);
  });

  it("writes the optional keys in order, only when set, and names the record in the current language", async () => {
    const { sharing, sent, translate } = await withAnswer(200, okBody);
    translate.setLanguage("en");
    const result = await sharing.createShare(
      input({ type: "secret", maxAccesses: 3, password: "  pw 1 ", notifyEmail: " ana@x.pt ", burnAfterRead: false, expiresIn: 168 }),
    );
    expect(Object.entries(sent()[0]!)).toEqual([
      ["share_type", "secret"],
      ["content", "olá mundo"],
      ["is_encrypted", false],
      ["burn_after_read", false],
      ["expires_in", 168],
      ["max_accesses", 3],
      ["password", "pw 1"],
      ["notify_email", "ana@x.pt"],
    ]);
    expect(result.record.label).toBe("Secret");
    expect(result.record.projectId).toBeNull();

    await sharing.createShare(input({ password: "   ", notifyEmail: "  ", label: "  Wi-Fi  " }));
    expect(Object.keys(sent()[1]!)).not.toContain("password");
    expect(Object.keys(sent()[1]!)).not.toContain("notify_email");
  });

  it("encrypts a secret: the link carries the key that decrypts what was sent", async () => {
    const { sharing, store, sent } = await withAnswer(201, { ...okBody, is_encrypted: true });
    const result = await sharing.createShare(input({ type: "secret", e2e: true, label: "Wi-Fi" }));
    const body = sent()[0]!;
    expect(body.is_encrypted).toBe(true);
    expect(result.url).toMatch(/^https:\/\/vessora\.pt\/s\/abc#key=[A-Za-z0-9+/]{43}=$/);
    const key = result.url.split("#key=")[1]!;
    expect(await decrypt(body.content as string, key)).toBe("olá mundo");
    expect(result.record).toMatchObject({ url: "https://vessora.pt/s/abc", encrypted: true, label: "Wi-Fi" });
    expect(JSON.stringify(store.getState().shares)).not.toContain(key);
    expect(result.warning).toBeNull();
  });

  it("never encrypts a link, whatever the switch says", async () => {
    const { sharing, sent } = await withAnswer(201, { ...okBody, is_encrypted: false });
    const result = await sharing.createShare(input({ type: "url", content: " https://example.com/doc ", e2e: true }));
    expect(sent()[0]).toMatchObject({ share_type: "url", content: "https://example.com/doc", is_encrypted: false });
    expect(result.url).not.toContain("#key=");
    expect(result.record.encrypted).toBe(false);
    expect(result.warning).toBeNull();
  });

  it.each([
    ["false", { is_encrypted: false }, "O vessora não confirmou a encriptação."],
    ["true", { is_encrypted: true }, null],
    ["absent", {}, null],
  ])("warns about an encrypted share only when the answer's is_encrypted is false (%s)", async (_, extra, warning) => {
    const { sharing } = await withAnswer(201, { ...okBody, ...extra });
    const result = await sharing.createShare(input({ e2e: true }));
    if (warning === null) expect(result.warning).toBeNull();
    else expect(result.warning).toMatch(new RegExp(`^${warning}`));
  });

  it.each([
    ["the origin", "https://vessora.pt/s/1"],
    ["the www host", "https://www.vessora.pt/s/1"],
  ])("accepts a link on %s", async (_, url) => {
    const { sharing } = await withAnswer(201, { url });
    expect((await sharing.createShare(input())).url).toBe(url);
  });

  it.each([
    ["429 whatever the body", 429, { errors: { content: ["x"] }, detail: "y" }, "Limite do vessora.pt atingido (30 partilhas por hora). Tente mais tarde."],
    ["errors as an object of lists", 400, { errors: { content: ["Campo obrigatório."], expires_in: ["Valor inválido.", "Máx. 720"] } }, "Campo obrigatório. Valor inválido.,Máx. 720"],
    ["errors as a list", 400, { errors: ["Conteúdo em falta", ["a", "b"]], detail: "ignored" }, "Conteúdo em falta a,b"],
    ["errors with a text and a number", 422, { errors: { content: "Demasiado longo", code: 7 } }, "Demasiado longo 7"],
    ["empty errors, then detail", 400, { errors: {}, detail: "Pedido inválido" }, "Pedido inválido"],
    ["detail", 403, { detail: "Chave de API revogada" }, "Chave de API revogada"],
    ["a bare 500", 500, "", "O vessora.pt respondeu 500"],
    ["an HTML error page", 502, "<html>Bad gateway</html>", "O vessora.pt respondeu 502"],
    ["a 204", 204, okBody, "O vessora.pt respondeu 204"],
    ["a body that is not JSON", 201, "created", "Resposta inesperada do vessora.pt"],
    ["a JSON null", 201, "null", "Resposta inesperada do vessora.pt"],
    ["no url", 201, { revoke_url: okBody.revoke_url }, "Resposta inesperada do vessora.pt"],
    ["a url that is not text", 201, { url: 42 }, "Resposta inesperada do vessora.pt"],
    ["a foreign host", 201, { url: "https://example.com/s/1" }, "Resposta inesperada do vessora.pt"],
    ["a look-alike host", 201, { url: "https://vessora.pt.evil.com/s/1" }, "Resposta inesperada do vessora.pt"],
    ["the origin without a path", 201, { url: "https://vessora.pt" }, "Resposta inesperada do vessora.pt"],
    ["plain http", 201, { url: "http://vessora.pt/s/1" }, "Resposta inesperada do vessora.pt"],
  ])("refuses %s and records nothing", async (_, status, body, message) => {
    const { sharing, store } = await withAnswer(status, body);
    await expect(sharing.createShare(input())).rejects.toThrow(message);
    expect(store.getState().shares).toEqual([]);
  });

  it.each([
    ["on the origin", "https://vessora.pt/r/1", "https://vessora.pt/r/1"],
    ["on the www host", "https://www.vessora.pt/r/1", "https://www.vessora.pt/r/1"],
    ["on a look-alike host", "https://vessora.pt.evil.com/r/1", ""],
    ["on a foreign host", "https://evil.com/vessora.pt/r/1", ""],
    ["as a script link", "javascript:alert(1)", ""],
    ["absent", undefined, ""],
  ])("keeps a revoke link only %s", async (_, revoke, kept) => {
    const { sharing } = await withAnswer(201, { url: okBody.url, revoke_url: revoke });
    expect((await sharing.createShare(input())).record.revokeUrl).toBe(kept);
  });

  it("passes the host's text on when the request cannot be sent", async () => {
    const host = fakeHost();
    host.answer("vessora_share", () => {
      throw "Could not resolve host: vessora.pt";
    });
    await loadBridge(host);
    const sharing = await import("./share");
    await expect(sharing.createShare(input())).rejects.toThrow("Could not resolve host: vessora.pt");
  });

  it("sends nothing for blank content", async () => {
    const { sharing, sent } = await withAnswer(201, okBody);
    await expect(sharing.createShare(input({ content: " \n\t " }))).rejects.toThrow("Escreva o conteúdo a partilhar");
    expect(sent()).toEqual([]);
  });

  it("works only inside the program", async () => {
    await loadBridge();
    const sharing = await import("./share");
    await expect(sharing.createShare(input())).rejects.toThrow("A partilha só funciona na aplicação orvalis");
  });

  it("drops the oldest record with the 201st", async () => {
    const { sharing, store } = await withAnswer(201, okBody);
    const old = Array.from({ length: 200 }, (_, i) => ({ id: `r${i}` }) as ShareRecord);
    store.setState({ shares: old });
    const { record } = await sharing.createShare(input());
    const ids = store.getState().shares.map((r) => r.id);
    expect(ids).toHaveLength(200);
    expect(ids[0]).toBe(record.id);
    expect(ids[1]).toBe("r0");
    expect(ids.at(-1)).toBe("r198");
  });
});

describe("removeShareRecord", () => {
  it("drops only the record with that id", async () => {
    const { sharing, store } = await withAnswer(201, okBody);
    store.setState({ shares: [{ id: "a" }, { id: "b" }, { id: "c" }] as ShareRecord[] });
    sharing.removeShareRecord("b");
    expect(store.getState().shares.map((r) => r.id)).toEqual(["a", "c"]);
  });
});
