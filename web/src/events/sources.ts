// Adding and removing calendar sources. Every added source starts its first
// synchronisation at once; a duplicate is refused with the system's own text.
import type { AccountSummary } from "../bridge/types";
import { translate } from "../i18n/translate";
import type { RemoteSeams } from "../model/adapters";
import { nextSourceColor } from "../model/colors";
import type { Source } from "../model/records";
import { fnvHash } from "../model/text";
import type { ClientActions } from "../store/actions";
import type { ClientStoreApi } from "../store/clientStore";

export interface AccountCommands {
  oauthConnect(provider: "google" | "microsoft", clientId: string, clientSecret?: string | null, tenant?: string | null): Promise<AccountSummary>;
  accountRemove(id: string): Promise<void>;
}

export interface SourceActionDeps {
  store: ClientStoreApi;
  actions: Pick<ClientActions, "patchSettings" | "pushToast">;
  remote: RemoteSeams;
  accounts: AccountCommands;
  /** The Google client secret held for the next connection. */
  heldGoogleSecret: () => string;
}

function exists(): never {
  throw new Error(translate("add.exists"));
}

/** The name of an ICS source added without one, after the link's host. */
export function defaultIcsName(url: string): string {
  let host: string;
  try {
    host = new URL(url.trim().replace(/^webcals?:/i, "https:")).hostname.toLowerCase();
  } catch {
    return "ICS";
  }
  if (host === "") return "ICS";
  if (host.includes("google")) return "Google (ICS)";
  if (host.includes("outlook") || host.includes("office")) return "Outlook (ICS)";
  if (host.includes("icloud")) return "iCloud";
  return host.replace(/^www\./, "");
}

export function createSourceActions(deps: SourceActionDeps) {
  const { store, actions, remote } = deps;
  const sources = () => store.getState().settings.sources;

  function startSync(id: string): void {
    remote.syncSource?.(id, true).catch(() => undefined);
  }

  function nextSourceColour(): string {
    return nextSourceColor(sources());
  }

  function addSource(source: Source): void {
    actions.patchSettings((settings) => ({ sources: [...settings.sources, source] }));
    store.setState({ onboardingDismissed: true });
    startSync(source.id);
  }

  function addIcsSource(url: string, name = "", colour = ""): Source {
    const link = url.trim();
    if (sources().some((source) => source.kind === "ics" && source.url === link)) exists();
    const source: Source = {
      id: `ics-${fnvHash(link)}`,
      kind: "ics",
      name: name.trim() || defaultIcsName(link),
      color: colour || nextSourceColour(),
      enabled: true,
      url: link,
      countsAsBusy: true,
      reminders: true,
    };
    addSource(source);
    return source;
  }

  function addHolidaySource(country: string, countryName = ""): Source {
    const code = country.toUpperCase();
    const id = `hol-${code}`;
    if (sources().some((source) => source.id === id)) exists();
    const source: Source = {
      id,
      kind: "holidays",
      name: `${translate("add.holidays")}: ${countryName || code}`,
      color: nextSourceColour(),
      enabled: true,
      country: code,
      countsAsBusy: false,
      reminders: false,
      refreshMinutes: 1440,
    };
    addSource(source);
    return source;
  }

  function addOutlookSource(): Source {
    if (sources().some((source) => source.kind === "outlook")) exists();
    const source: Source = {
      id: "outlook-local",
      kind: "outlook",
      name: "Outlook",
      color: nextSourceColour(),
      enabled: true,
      countsAsBusy: true,
      reminders: true,
      calendars: [],
    };
    addSource(source);
    return source;
  }

  /** Signs in through the browser and adds the account's source, or switches the existing one back on. */
  async function connectAccount(provider: "google" | "microsoft"): Promise<AccountSummary> {
    const { google, microsoft } = store.getState().settings;
    const account =
      provider === "google"
        ? await deps.accounts.oauthConnect("google", google.clientId, deps.heldGoogleSecret() || null, null)
        : await deps.accounts.oauthConnect("microsoft", microsoft.clientId, null, microsoft.tenant);
    const known = sources().find((source) => source.accountId === account.id);
    if (known) {
      actions.patchSettings((settings) => ({
        sources: settings.sources.map((source) => (source.id === known.id ? { ...source, enabled: true } : source)),
      }));
      startSync(known.id);
    } else {
      addSource({
        id: `${provider === "google" ? "g-" : "ms-"}${fnvHash(account.id)}`,
        kind: provider,
        name: account.email,
        email: account.email,
        color: nextSourceColour(),
        enabled: true,
        accountId: account.id,
        calendars: [],
        countsAsBusy: true,
        reminders: true,
      });
    }
    actions.pushToast(translate("add.connected", { e: account.email }));
    return account;
  }

  async function removeSource(id: string): Promise<void> {
    const all = sources();
    const source = all.find((candidate) => candidate.id === id);
    if (!source || source.kind === "local") return;
    const lastOfAccount =
      source.accountId !== undefined && !all.some((other) => other.id !== id && other.accountId === source.accountId);
    const removal = lastOfAccount ? deps.accounts.accountRemove(source.accountId!).catch(() => undefined) : undefined;

    const inside = (key: string) => key === id || key.startsWith(`${id}/`);
    actions.patchSettings((settings) => ({
      sources: settings.sources.filter((candidate) => candidate.id !== id),
      projects: settings.projects.map((project) =>
        project.calendars.some(inside) ? { ...project, calendars: project.calendars.filter((key) => !inside(key)) } : project,
      ),
      defaultTarget: inside(settings.defaultTarget) ? "local" : settings.defaultTarget,
    }));
    store.setState((s) => {
      const eventsBySource = { ...s.eventsBySource };
      const unread = { ...s.unread };
      const sync = { ...s.sync };
      delete eventsBySource[id];
      delete unread[id];
      delete sync[id];
      return { eventsBySource, unread, sync };
    });
    await removal;
  }

  return { nextSourceColour, addSource, addIcsSource, addHolidaySource, addOutlookSource, connectAccount, removeSource };
}

export type SourceActions = ReturnType<typeof createSourceActions>;
