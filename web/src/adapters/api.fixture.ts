// A fake host that answers api_fetch like the host's proxy, with routed provider answers.
import { fakeHost, loadBridge } from "../bridge/fakeHost.fixture";

export interface ApiCall {
  accountId: string;
  /** The URL as sent, and parsed. */
  raw: string;
  url: URL;
  method: string;
  headers?: Record<string, string>;
  body?: unknown;
}

export interface ApiAnswer {
  status?: number;
  /** Sent as the JSON body; absent gives an empty body. */
  json?: unknown;
}

export type ApiRoute = (call: ApiCall, index: number) => ApiAnswer | undefined;

const apiHosts = ["www.googleapis.com", "gmail.googleapis.com", "graph.microsoft.com"];

/** The adapters over a fake host; requests to other hosts fail as the proxy fails them. */
export async function loadAdapters(route: ApiRoute = () => undefined) {
  const host = fakeHost();
  const calls: ApiCall[] = [];
  host.answer("api_fetch", (args) => {
    const req = args?.req as { accountId: string; url: string; method?: string; headers?: Record<string, string>; body?: unknown };
    const url = new URL(req.url);
    if (url.protocol !== "https:" || !apiHosts.includes(url.hostname)) throw "Domínio de API não permitido";
    const call: ApiCall = { accountId: req.accountId, raw: req.url, url, method: req.method ?? "GET", headers: req.headers, body: req.body };
    calls.push(call);
    const answer = route(call, calls.length - 1) ?? {};
    return {
      status: answer.status ?? 200,
      body: answer.json === undefined ? "" : JSON.stringify(answer.json),
      contentType: "application/json; charset=UTF-8",
    };
  });
  await loadBridge(host);
  return {
    calls,
    google: await import("./google"),
    graph: await import("./graph"),
  };
}

/** Search parameters of a call as a plain object. */
export function params(call: ApiCall): Record<string, string> {
  return Object.fromEntries(call.url.searchParams);
}
