// Requests to the network go through the host inside the application; outside
// it, public requests use the browser's own fetch.
import { inApp, invokeCommand } from "./host";
import type { ApiFetchOptions, FetchOptions, FetchResponse } from "./types";

function withoutAbsent<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}

export async function fetchPublic(url: string, options: FetchOptions = {}): Promise<FetchResponse> {
  if (inApp) {
    const req = withoutAbsent({ url, method: options.method, headers: options.headers, body: options.body });
    return (await invokeCommand("http_fetch", { req })) as FetchResponse;
  }
  const res = await fetch(url, withoutAbsent({ method: options.method, headers: options.headers, body: options.body }));
  return { status: res.status, body: await res.text(), contentType: res.headers.get("content-type") };
}

/** A public JSON document; a status of 400 or more fails with "HTTP n" before the body is read. */
export async function fetchJson<T = unknown>(url: string): Promise<T> {
  const res = await fetchPublic(url, { headers: { Accept: "application/json" } });
  if (res.status >= 400) throw new Error(`HTTP ${res.status}`);
  return JSON.parse(res.body) as T;
}

/** A provider API request with the account's token; there is no browser fallback. */
export function fetchApi(accountId: string, url: string, options: ApiFetchOptions = {}): Promise<FetchResponse> {
  const req = withoutAbsent({ accountId, url, method: options.method, headers: options.headers, body: options.body });
  return invokeCommand("api_fetch", { req }) as Promise<FetchResponse>;
}

function nonEmptyText(value: unknown): string | undefined {
  if (typeof value === "string" && value !== "") return value;
  if (typeof value === "number" && Number.isFinite(value)) return String(value);
  return undefined;
}

/** The provider's own message of an error body, if it carries one. */
function providerMessage(body: string): string | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return undefined;
  }
  if (!parsed || typeof parsed !== "object") return undefined;
  const record = parsed as { error?: unknown; error_description?: unknown };
  const error = record.error && typeof record.error === "object" ? (record.error as { message?: unknown; code?: unknown }) : {};
  return nonEmptyText(error.message) ?? nonEmptyText(record.error_description) ?? nonEmptyText(error.code);
}

export async function fetchApiJson<T = unknown>(accountId: string, url: string, options: ApiFetchOptions = {}): Promise<T> {
  const res = await fetchApi(accountId, url, options);
  if (res.status >= 400) throw new Error(providerMessage(res.body) ?? `HTTP ${res.status}`);
  // An answer without a body (a deletion) reads as an empty object.
  if (res.body.trim() === "") return {} as T;
  return JSON.parse(res.body) as T;
}
