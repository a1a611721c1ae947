import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "./fakeHost.fixture";

afterEach(() => {
  vi.unstubAllGlobals();
});

async function withApiAnswer(status: number, body: string) {
  const host = fakeHost();
  host.answer("api_fetch", () => ({ status, body, contentType: "application/json" }));
  const bridge = await loadBridge(host);
  return { host, fetch: bridge.fetch };
}

describe("fetchPublic", () => {
  it("inside sends an HttpRequest of the URL and the given options only", async () => {
    const host = fakeHost();
    host.answer("http_fetch", () => ({ status: 200, body: "ok", contentType: null }));
    const { fetch } = await loadBridge(host);
    expect(await fetch.fetchPublic("https://x.pt/a", { method: "POST", body: "b" })).toEqual({
      status: 200,
      body: "ok",
      contentType: null,
    });
    expect(host.calls).toEqual([{ cmd: "http_fetch", args: { req: { url: "https://x.pt/a", method: "POST", body: "b" } } }]);
  });

  it("outside uses the browser's fetch and gives a null content type when there is none", async () => {
    const browserFetch = vi.fn(async () => new Response("BEGIN:VCALENDAR", { status: 200 }));
    vi.stubGlobal("fetch", browserFetch);
    const { fetch } = await loadBridge();
    const answer = await fetch.fetchPublic("https://x.pt/cal.ics", { headers: { A: "1" } });
    expect(answer).toEqual({ status: 200, body: "BEGIN:VCALENDAR", contentType: "text/plain;charset=UTF-8" });
    expect(browserFetch).toHaveBeenCalledWith("https://x.pt/cal.ics", { headers: { A: "1" } });
    const noType = new Response(null, { status: 204 });
    noType.headers.delete("content-type");
    browserFetch.mockResolvedValueOnce(noType);
    expect((await fetch.fetchPublic("https://x.pt/empty")).contentType).toBeNull();
  });
});

describe("fetchJson", () => {
  it("asks for JSON and parses the body", async () => {
    const host = fakeHost();
    host.answer("http_fetch", () => ({ status: 200, body: '{"a":1}', contentType: "application/json" }));
    const { fetch } = await loadBridge(host);
    expect(await fetch.fetchJson("https://x.pt/j")).toEqual({ a: 1 });
    expect(host.calls[0]!.args).toEqual({ req: { url: "https://x.pt/j", headers: { Accept: "application/json" } } });
  });

  it.each([
    [404, "<html>not found</html>", "HTTP 404"],
    [400, '{"error":{"message":"bad"}}', "HTTP 400"],
  ])("fails on %i with %s without parsing the body", async (status, body, message) => {
    const host = fakeHost();
    host.answer("http_fetch", () => ({ status, body, contentType: null }));
    const { fetch } = await loadBridge(host);
    await expect(fetch.fetchJson("https://x.pt/j")).rejects.toThrow(new Error(message));
  });

  it("fails with the parser's error on a body that is no JSON", async () => {
    const host = fakeHost();
    host.answer("http_fetch", () => ({ status: 200, body: "nope", contentType: null }));
    const { fetch } = await loadBridge(host);
    await expect(fetch.fetchJson("https://x.pt/j")).rejects.toBeInstanceOf(SyntaxError);
  });
});

describe("fetchApi", () => {
  it("sends an ApiRequest without absent keys", async () => {
    const { host, fetch } = await withApiAnswer(200, "{}");
    await fetch.fetchApi("google:a@b.pt", "https://api/x", { method: "PATCH", body: { a: 1 } });
    expect(host.calls).toEqual([
      { cmd: "api_fetch", args: { req: { accountId: "google:a@b.pt", url: "https://api/x", method: "PATCH", body: { a: 1 } } } },
    ]);
  });

  it("fails outside the application", async () => {
    const { fetch } = await loadBridge();
    await expect(fetch.fetchApi("a", "https://api/x")).rejects.toThrow("Comando api_fetch indisponível fora da aplicação");
  });
});

describe("fetchApiJson", () => {
  it.each([
    ["204 with an empty body", 204, "", { ok: {} }],
    ["200 with JSON", 200, '{"items":[1]}', { ok: { items: [1] } }],
    ["403 with error.message", 403, '{"error":{"code":403,"message":"Forbidden"}}', { fail: "Forbidden" }],
    ["400 with error_description", 400, '{"error":"invalid_grant","error_description":"Token expired"}', { fail: "Token expired" }],
    ["404 with only error.code", 404, '{"error":{"code":"ErrorItemNotFound","message":""}}', { fail: "ErrorItemNotFound" }],
    ["401 with a numeric error.code", 401, '{"error":{"code":401}}', { fail: "401" }],
    ["500 without JSON", 500, "<html>oops</html>", { fail: "HTTP 500" }],
    ["502 with JSON lacking a message", 502, '{"detail":"x"}', { fail: "HTTP 502" }],
  ] as const)("%s", async (_, status, body, expected) => {
    const { fetch } = await withApiAnswer(status, body);
    const result = fetch.fetchApiJson("acc", "https://api/x");
    if ("ok" in expected) await expect(result).resolves.toEqual(expected.ok);
    else await expect(result).rejects.toThrow(new Error(expected.fail));
  });
});
