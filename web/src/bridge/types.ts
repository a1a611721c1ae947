// Records that travel between the pages and the host.

export interface FetchResponse {
  status: number;
  body: string;
  contentType: string | null;
}

export interface FetchOptions {
  method?: string;
  headers?: Record<string, string>;
  body?: string;
}

export interface ApiFetchOptions {
  method?: string;
  headers?: Record<string, string>;
  /** A JSON value, sent by the host as a JSON body. */
  body?: unknown;
}

export interface AccountSummary {
  id: string;
  provider: "google" | "microsoft";
  email: string;
  name: string;
}

export interface ToastRequest {
  title: string;
  body: string;
  joinUrl?: string | null;
  joinLabel?: string;
  openLabel?: string;
  eventId?: string;
  silent?: boolean;
  persistent?: boolean;
}

export interface TrayUpdate {
  tooltip: string;
  joinLabel: string;
  joinUrl: string | null;
  openLabel: string;
  muteLabel: string;
  quitLabel: string;
}
