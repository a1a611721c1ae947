// Creating a share at the service and keeping its history. The host only
// carries the request; what it means is read here.
import { hostCommands } from "../bridge/commands";
import { failureText, inApp } from "../bridge/host";
import { translate } from "../i18n/translate";
import { randomId } from "../model/text";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import type { ShareDraft, ShareRecord, ShareRequest, ShareResponse, ShareType } from "../store/records";
import { historyLimit, serviceOrigin, serviceSite } from "./config";
import { encryptForShare } from "./crypto";

export interface ShareInput {
  type: ShareType;
  content: string;
  label: string;
  e2e: boolean;
  expiresIn: number;
  burnAfterRead: boolean;
  maxAccesses: number | null;
  password: string;
  notifyEmail?: string;
  projectId?: string | null;
}

export interface ShareResult {
  /** The link to send: with "#key=…" when the page encrypted the content. */
  url: string;
  record: ShareRecord;
  warning: string | null;
}

// The origin or its "www." form, always followed by "/": a bare prefix test
// would let "https://vessora.pt.example.com/" through.
const serviceRoots = [`${serviceOrigin}/`, serviceOrigin.replace("://", "://www.") + "/"];

export function isServiceLink(url: unknown): url is string {
  return typeof url === "string" && serviceRoots.some((root) => url.startsWith(root));
}

/** A value of the service's answer as text; a list as its items joined by ",". */
function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map(asText).join(",");
  if (value === null || value === undefined) return "";
  return typeof value === "object" ? JSON.stringify(value) : String(value);
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** What to show for an answer whose status is neither 200 nor 201. */
export function serviceErrorText(status: number, body: string): string {
  if (status === 429) return translate("share.rateLimit", { site: serviceSite });
  const answer = parseJson(body);
  if (isObject(answer)) {
    const errors = answer.errors;
    if (typeof errors === "object" && errors !== null) {
      const text = Object.values(errors).map(asText).join(" ");
      // An empty `errors` says nothing; the next form of the message may.
      if (text.trim() !== "") return text;
    }
    const detail = asText(answer.detail);
    if (detail.trim() !== "") return detail;
  }
  return translate("share.httpError", { site: serviceSite, s: status });
}

export function shareRequest(input: ShareInput, content: string, encrypted: boolean): ShareRequest {
  const request: ShareRequest = {
    share_type: input.type,
    content,
    is_encrypted: encrypted,
    burn_after_read: input.burnAfterRead,
    expires_in: input.expiresIn,
  };
  if (input.maxAccesses !== null) request.max_accesses = input.maxAccesses;
  const password = input.password.trim();
  if (password !== "") request.password = password;
  const notify = input.notifyEmail?.trim() ?? "";
  if (notify !== "") request.notify_email = notify;
  return request;
}

export function bindSharing(store: ClientStoreApi, send: (body: ShareRequest) => Promise<{ status: number; body: string }>) {
  async function createShare(input: ShareInput): Promise<ShareResult> {
    if (!inApp) throw new Error(translate("share.appOnly"));
    const content = input.content.trim();
    if (content === "") throw new Error(translate("share.empty"));

    const encrypted = input.e2e && input.type !== "url";
    const sealed = encrypted ? await encryptForShare(content) : null;
    const request = shareRequest(input, sealed ? sealed.payload : content, encrypted);

    let response: { status: number; body: string };
    try {
      response = await send(request);
    } catch (failure) {
      throw new Error(failureText(failure));
    }
    if (response.status !== 200 && response.status !== 201) {
      throw new Error(serviceErrorText(response.status, response.body));
    }
    const answer = parseJson(response.body);
    if (!isObject(answer) || !isServiceLink(answer.url)) {
      throw new Error(translate("share.badResponse", { site: serviceSite }));
    }
    const fields: ShareResponse = answer;
    const url = answer.url;

    const record: ShareRecord = {
      id: randomId("s"),
      label: input.label.trim() || translate(`share.type.${input.type}`),
      type: input.type,
      url,
      revokeUrl: isServiceLink(fields.revoke_url) ? fields.revoke_url : "",
      created: Date.now(),
      expiresAt: typeof fields.expires_at === "string" ? fields.expires_at : "",
      encrypted,
      burnAfterRead: input.burnAfterRead,
      projectId: input.projectId ?? null,
    };
    store.setState((state) => ({ shares: [record, ...state.shares].slice(0, historyLimit) }));

    return {
      // The key stays as base64 text: the fragment never reaches the server.
      url: sealed ? `${url}#key=${sealed.key}` : url,
      record,
      warning: encrypted && fields.is_encrypted === false ? translate("share.e2eWarning") : null,
    };
  }

  function removeShareRecord(id: string): void {
    store.setState((state) => ({ shares: state.shares.filter((record) => record.id !== id) }));
  }

  function openShare(draft: ShareDraft): void {
    store.setState({ shareDraft: draft });
  }

  function closeShare(): void {
    store.setState({ shareDraft: null });
  }

  return { createShare, removeShareRecord, openShare, closeShare };
}

export const { createShare, removeShareRecord, openShare, closeShare } = bindSharing(clientStore, (body) => hostCommands.vessoraShare(body));
