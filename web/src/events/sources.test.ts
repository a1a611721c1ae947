import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLanguage } from "../i18n/translate";
import { palette } from "../model/colors";
import type { Source } from "../model/records";
import { event, project, settings, source } from "../model/records.fixture";
import { fnvHash } from "../model/text";
import { bindActions } from "../store/actions";
import { createClientStore, initialClientState } from "../store/clientStore";
import { defaultLocalSource } from "../store/settings";
import { createSourceActions, defaultIcsName } from "./sources";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  setLanguage("pt");
});

function setup(sources: Source[] = [], over: Parameters<typeof settings>[0] = {}) {
  const store = createClientStore({
    ...initialClientState(0, true),
    loaded: true,
    settings: settings({ sources: [defaultLocalSource, ...sources], ...over }),
  });
  const bound = bindActions(store);
  const toasts: string[] = [];
  const syncSource = vi.fn(async (_id: string, _forced?: boolean) => undefined);
  const oauthConnect = vi.fn(async (provider: "google" | "microsoft", ..._rest: unknown[]) => ({
    id: `${provider}:ana@cliente.pt`,
    provider,
    email: "ana@cliente.pt",
    name: "Ana",
  }));
  const accountRemove = vi.fn(async (_id: string) => undefined);
  let secret = "";
  const actions = createSourceActions({
    store,
    actions: { patchSettings: bound.patchSettings, pushToast: (text) => (toasts.push(text), 0) },
    remote: { providers: {}, syncSource },
    accounts: { oauthConnect, accountRemove },
    heldGoogleSecret: () => secret,
  });
  return { store, actions, toasts, syncSource, oauthConnect, accountRemove, hold: (s: string) => (secret = s), state: () => store.getState() };
}

describe("defaultIcsName", () => {
  it.each([
    ["webcal://p01-calendars.icloud.com/published/2/abc", "iCloud"],
    ["WEBCALS://calendar.google.com/calendar/ical/x/basic.ics", "Google (ICS)"],
    ["https://outlook.office365.com/owa/calendar/x/calendar.ics", "Outlook (ICS)"],
    ["https://office.example.com/cal.ics", "Outlook (ICS)"],
    ["https://www.cliente.pt/agenda.ics", "cliente.pt"],
    ["https://WWW.Cliente.PT/agenda.ics", "cliente.pt"],
    ["not a link", "ICS"],
    ["", "ICS"],
  ])("%s → %s", (url, name) => {
    expect(defaultIcsName(url)).toBe(name);
  });
});

describe("adding sources", () => {
  it("adds an ICS link trimmed, named after its host, with the next free colour, and syncs it", () => {
    const t = setup();
    t.store.setState({ onboardingDismissed: false });
    const added = t.actions.addIcsSource("  webcal://www.cliente.pt/a.ics ", "  ", "");
    expect(added).toEqual({
      id: `ics-${fnvHash("webcal://www.cliente.pt/a.ics")}`,
      kind: "ics",
      name: "cliente.pt",
      color: palette[0],
      enabled: true,
      url: "webcal://www.cliente.pt/a.ics",
      countsAsBusy: true,
      reminders: true,
    });
    expect(t.state().settings.sources.at(-1)).toEqual(added);
    expect(t.state().onboardingDismissed).toBe(true);
    expect(t.syncSource).toHaveBeenCalledWith(added.id, true);
    expect(t.actions.addIcsSource("https://b.pt/x.ics", " Cliente B ", "#123456")).toMatchObject({ name: "Cliente B", color: "#123456" });
  });

  it("refuses a link already added and changes nothing", () => {
    const t = setup();
    t.actions.addIcsSource("https://a.pt/x.ics");
    const before = t.state();
    expect(() => t.actions.addIcsSource(" https://a.pt/x.ics  ", "Outro")).toThrow("Esta fonte já existe.");
    expect(t.state()).toBe(before);
    expect(t.syncSource).toHaveBeenCalledTimes(1);
  });

  it("adds holidays by upper-cased country once, named in the UI language", () => {
    const t = setup();
    setLanguage("en");
    expect(t.actions.addHolidaySource("gb", "United Kingdom")).toMatchObject({
      id: "hol-GB",
      kind: "holidays",
      name: "Public holidays: United Kingdom",
      country: "GB",
      countsAsBusy: false,
      reminders: false,
      refreshMinutes: 1440,
    });
    expect(t.actions.addHolidaySource("es").name).toBe("Public holidays: ES");
    expect(() => t.actions.addHolidaySource("GB", "UK")).toThrow("This source already exists.");
  });

  it("adds at most one Outlook source", () => {
    const t = setup();
    expect(t.actions.addOutlookSource()).toMatchObject({ id: "outlook-local", kind: "outlook", name: "Outlook", calendars: [] });
    expect(() => t.actions.addOutlookSource()).toThrow("Esta fonte já existe.");
  });

  it("gives the 13th source the first palette colour again once 12 sources use all 12", () => {
    // The local source holds one palette colour; eleven more sources hold the rest.
    const others = palette
      .filter((color) => color !== defaultLocalSource.color)
      .map((color, i) => ({ ...source({ id: `s${i}`, accountId: undefined }), color }));
    const t = setup(others.slice(1));
    expect(t.actions.nextSourceColour()).toBe(others[0]!.color);
    const full = setup(others);
    expect(full.state().settings.sources).toHaveLength(12);
    expect(full.actions.addIcsSource("https://a.pt/13.ics").color).toBe(palette[0]);
    expect(full.actions.addIcsSource("https://a.pt/14.ics").color).toBe(palette[1]);
  });
});

describe("connectAccount", () => {
  it("signs in to Google with the settings' client id and the held secret, adds the source and says so", async () => {
    const t = setup([], { google: { clientId: "gid" } });
    t.hold("s3cret");
    await t.actions.connectAccount("google");
    expect(t.oauthConnect).toHaveBeenCalledWith("google", "gid", "s3cret", null);
    const id = `g-${fnvHash("google:ana@cliente.pt")}`;
    expect(t.state().settings.sources.at(-1)).toMatchObject({
      id,
      kind: "google",
      name: "ana@cliente.pt",
      email: "ana@cliente.pt",
      accountId: "google:ana@cliente.pt",
      calendars: [],
      enabled: true,
    });
    expect(t.syncSource).toHaveBeenCalledWith(id, true);
    expect(t.toasts).toEqual(["Conta ligada: ana@cliente.pt"]);
    expect(JSON.stringify(t.state().settings)).not.toContain("s3cret");
  });

  it("signs in to Microsoft with the tenant and no secret; a known account is switched back on", async () => {
    const known = source({ id: "ms-old", kind: "microsoft", accountId: "microsoft:ana@cliente.pt", enabled: false });
    const t = setup([known], { microsoft: { clientId: "mid", tenant: "organizations" } });
    await t.actions.connectAccount("microsoft");
    expect(t.oauthConnect).toHaveBeenCalledWith("microsoft", "mid", null, "organizations");
    expect(t.state().settings.sources.map((s) => [s.id, s.enabled])).toEqual([
      ["local", true],
      ["ms-old", true],
    ]);
    expect(t.syncSource).toHaveBeenCalledWith("ms-old", true);
  });

  it("passes the sign-in's failure on and adds nothing", async () => {
    const t = setup();
    t.oauthConnect.mockRejectedValueOnce("Início de sessão cancelado");
    await expect(t.actions.connectAccount("google")).rejects.toBe("Início de sessão cancelado");
    expect(t.state().settings.sources).toHaveLength(1);
    expect(t.toasts).toEqual([]);
  });
});

describe("removeSource", () => {
  const work = source({ id: "g-a", accountId: "google:a@x.pt" });
  const second = source({ id: "g-b", accountId: "google:a@x.pt" });

  it("removes the last source of an account with the account, and every trace of it", async () => {
    const t = setup([work, source({ id: "g-ab", accountId: "google:ab@x.pt" })], {
      defaultTarget: "g-a/primary",
      projects: [project({ calendars: ["g-a", "g-a/primary", "g-ab/primary", "local"] })],
    });
    t.store.setState({
      eventsBySource: { "g-a": [event()], "g-ab": [event()] },
      unread: { "g-a": [], "g-ab": [] },
      sync: { "g-a": { state: "ok" }, "g-ab": { state: "ok" } },
    });
    t.accountRemove.mockRejectedValueOnce("falhou");
    await t.actions.removeSource("g-a");
    expect(t.accountRemove).toHaveBeenCalledWith("google:a@x.pt");
    const s = t.state();
    expect(s.settings.sources.map((x) => x.id)).toEqual(["local", "g-ab"]);
    expect(s.settings.projects[0]!.calendars).toEqual(["g-ab/primary", "local"]);
    expect(s.settings.defaultTarget).toBe("local");
    expect(Object.keys(s.eventsBySource)).toEqual(["g-ab"]);
    expect(Object.keys(s.unread)).toEqual(["g-ab"]);
    expect(Object.keys(s.sync)).toEqual(["g-ab"]);
  });

  it("keeps the account while another source uses it, and a default target elsewhere", async () => {
    const t = setup([work, second], { defaultTarget: "g-b/primary" });
    await t.actions.removeSource("g-a");
    expect(t.accountRemove).not.toHaveBeenCalled();
    expect(t.state().settings.defaultTarget).toBe("g-b/primary");
    expect(t.state().settings.sources.map((x) => x.id)).toEqual(["local", "g-b"]);
  });

  it("does nothing for the local source or an unknown id", async () => {
    const t = setup([work]);
    const before = t.state();
    await t.actions.removeSource("local");
    await t.actions.removeSource("nope");
    expect(t.state()).toBe(before);
  });
});
