// Everything that changes an event, local or remote. Local events change in the
// store; remote ones go to their provider first and the cache follows from the
// next synchronisation, except for the optimistic copies of move, delete and
// answer.
import { hostCommands } from "../bridge/commands";
import { copyText as copyToClipboard } from "../bridge/links";
import { dateKey, dayDiff, dayStartAfter, MINUTE, minutesOfDay, shiftWallClock } from "../i18n/dates";
import { formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import { isProviderKind, remoteSeams, type OutlookActionName, type RemoteSeams } from "../model/adapters";
import { visibleEvents } from "../model/events";
import { findFreeSlots } from "../model/freeSlots";
import { detectMeetingLink, linkLabel } from "../model/meetingLinks";
import { eventProjectKey, seriesProjectKey } from "../model/projects";
import type { Event, EventDraft, LocalRecurrence, RsvpAnswer, Source } from "../model/records";
import { bareUrl, randomId } from "../model/text";
import { patchSettings, pushToast, selectEvent, type ClientActions } from "../store/actions";
import { clientStore, type ClientStoreApi } from "../store/clientStore";
import { heldGoogleSecret } from "../store/googleSecret";
import {
  draftFromEvent as makeDraft,
  effectiveDefaultTarget as defaultTargetOf,
  isLocalEvent,
  sourceById,
  splitCalendarKey,
} from "./drafts";
import { agendaText as agendaOf, splitAddresses } from "./messages";
import { normaliseRecurrence } from "./recurrence";
import { createSourceActions, type SourceActions } from "./sources";

export { editTargets, splitCalendarKey, sourceById } from "./drafts";
export { mailtoLink, minutesMarkdown } from "./messages";
export { defaultIcsName } from "./sources";
export { buildGraphRecurrence, buildRrule, expandLocalSeries, normaliseRecurrence, recurrenceText, seriesOccurrences } from "./recurrence";

/** Delay between an answer to an invitation and the source's synchronisation. */
export const respondSyncDelay = 1500;
/** Shortest focus block worth creating, in minutes. */
export const minFocusMinutes = 30;
const FIVE_MINUTES = 5 * MINUTE;

export interface EventActionDeps {
  store: ClientStoreApi;
  actions: Pick<ClientActions, "patchSettings" | "pushToast" | "selectEvent">;
  remote: RemoteSeams;
  copyText: (text: string) => Promise<void>;
  findFreeSlots: typeof findFreeSlots;
}

function fail(key: "ed.errCalendar" | "ed.readOnly" | "ev.cantRespond"): never {
  throw new Error(translate(key));
}

/** The record without keys whose value is undefined, so an overlay can clear a field. */
function withoutAbsent<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}

/** Puts a saved copy back: in place of the record with its id, else at the end. */
function restoreRecord(list: readonly Event[], saved: Event): Event[] {
  const at = list.findIndex((event) => event.id === saved.id);
  if (at < 0) return [...list, saved];
  const next = [...list];
  next[at] = saved;
  return next;
}

function replaceRecord(list: readonly Event[], record: Event): Event[] {
  return list.map((event) => (event.id === record.id ? record : event));
}

const answerToOutlook: Readonly<Record<RsvpAnswer, OutlookActionName>> = {
  accepted: "accept",
  tentative: "tentative",
  declined: "decline",
};

const answerNotice = {
  accepted: "ev.rsvpAccepted",
  tentative: "ev.rsvpTentative",
  declined: "ev.rsvpDeclined",
} as const;

/** The fields every local save takes from the draft. */
function commonFields(draft: EventDraft): Partial<Event> {
  const location = draft.location.trim();
  const description = draft.description.trim();
  const url = bareUrl(location);
  const meeting = detectMeetingLink(location, description) ?? (url ? { url, provider: linkLabel(url) } : undefined);
  return {
    title: draft.title.trim(),
    allDay: draft.allDay,
    location: location || undefined,
    description: description || undefined,
    meetingUrl: meeting?.url,
    meetingProvider: meeting?.provider,
    reminders: draft.reminder === null || draft.reminder === undefined ? undefined : [draft.reminder],
    color: draft.color || undefined,
    attendees: splitAddresses(draft.attendees).map((email) => ({ email })),
  };
}

function dateKeys(allDay: boolean, start: number, end: number): Pick<Event, "startDate" | "endDate"> {
  return allDay ? { startDate: dateKey(start), endDate: dateKey(end) } : { startDate: undefined, endDate: undefined };
}

export function createEventActions(deps: EventActionDeps) {
  const { store, actions, remote } = deps;
  const state = () => store.getState();
  const settings = () => state().settings;

  function setLocalEvents(update: (list: readonly Event[]) => Event[]): void {
    store.setState((s) => ({ localEvents: update(s.localEvents) }));
  }

  function setCachedEvents(sourceId: string, update: (list: readonly Event[]) => Event[]): void {
    store.setState((s) => ({ eventsBySource: { ...s.eventsBySource, [sourceId]: update(s.eventsBySource[sourceId] ?? []) } }));
  }

  function setProjectKeys(changes: Record<string, string | null | undefined>): void {
    actions.patchSettings((current) => {
      const map = { ...current.eventProjects };
      for (const [key, value] of Object.entries(changes)) {
        if (value === undefined) delete map[key];
        else map[key] = value;
      }
      return { eventProjects: map };
    });
  }

  /** Draft's choice: absent leaves the key, null removes it, anything else is stored. */
  function applyProject(key: string, projectId: string | null | undefined): void {
    if (projectId === undefined) return;
    setProjectKeys({ [key]: projectId === null ? undefined : projectId });
  }

  function forcedSync(sourceId: string): Promise<void> {
    return remote.syncSource ? remote.syncSource(sourceId, true) : Promise.resolve();
  }

  function syncInBackground(sourceId: string): void {
    forcedSync(sourceId).catch(() => undefined);
  }

  function adapterFor(source: Source) {
    return isProviderKind(source.kind) ? remote.providers[source.kind] : undefined;
  }

  function effectiveDefaultTarget(): string {
    return defaultTargetOf(settings());
  }

  function draftFromEvent(event: Event, mode: "edit" | "duplicate"): EventDraft {
    return makeDraft(event, mode, { settings: settings(), localEvents: state().localEvents });
  }

  function moveNote(oldId: string, newId: string): void {
    store.setState((s) => {
      if (!Object.hasOwn(s.notes, oldId)) return s;
      const notes = { ...s.notes, [newId]: s.notes[oldId] };
      delete notes[oldId];
      const noteMeta = { ...s.noteMeta };
      if (Object.hasOwn(noteMeta, oldId)) {
        noteMeta[newId] = noteMeta[oldId];
        delete noteMeta[oldId];
      }
      return { notes, noteMeta };
    });
  }

  function saveSeries(draft: EventDraft, master: Event, occurrenceStart: number): string {
    const common = commonFields(draft);
    let start: number;
    let end: number;
    let shift: (instant: number) => number;
    // The move is taken on the local calendar, in days and wall-clock minutes, so
    // that a change of summer time between the master and the moved occurrence
    // keeps every occurrence, and every exception, at its time of day.
    const days = dayDiff(occurrenceStart, draft.start);
    if (draft.allDay) {
      start = dayStartAfter(master.start, days);
      end = dayStartAfter(start, Math.max(1, dayDiff(draft.start, draft.end)));
      shift = (instant) => dayStartAfter(instant, days);
    } else {
      const minutes = minutesOfDay(draft.start) - minutesOfDay(occurrenceStart);
      shift = (instant) => shiftWallClock(instant, days, minutes);
      start = shift(master.start);
      end = start + (draft.end - draft.start);
    }
    let rule = normaliseRecurrence(draft.repeat !== undefined ? draft.repeat : master.rrule);
    if (rule?.exdates && draft.start !== occurrenceStart) rule = { ...rule, exdates: rule.exdates.map(shift) };
    const updated = withoutAbsent({ ...master, ...common, start, end, ...dateKeys(draft.allDay, start, end), rrule: rule });
    setLocalEvents((list) => replaceRecord(list, updated));
    return seriesProjectKey("local", master.uid || master.id);
  }

  function detachOccurrence(draft: EventDraft, master: Event, occurrenceStart: number): void {
    const common = commonFields(draft);
    const id = `local:${randomId()}`;
    const detached = withoutAbsent<Event>({
      ...master,
      ...common,
      id,
      uid: id,
      rrule: undefined,
      masterId: undefined,
      recurring: false,
      start: draft.start,
      end: draft.end,
      ...dateKeys(draft.allDay, draft.start, draft.end),
    } as Event);
    const rule: LocalRecurrence | undefined = master.rrule
      ? { ...master.rrule, exdates: [...(master.rrule.exdates ?? []), occurrenceStart] }
      : undefined;
    const updatedMaster = rule ? { ...master, rrule: rule } : master;
    setLocalEvents((list) => [...replaceRecord(list, updatedMaster), detached]);
    const occurrenceId = `${master.id}@${occurrenceStart}`;
    moveNote(occurrenceId, id);
    const inherited = settings().eventProjects[eventProjectKey(occurrenceId)];
    const projectId = draft.projectId === undefined || draft.projectId === null ? inherited : draft.projectId;
    if (projectId !== undefined) setProjectKeys({ [eventProjectKey(id)]: projectId });
  }

  function saveSingleLocal(draft: EventDraft): string {
    const id = draft.id ?? `local:${randomId()}`;
    const stored = state().localEvents.find((event) => event.id === id);
    const record = withoutAbsent<Event>({
      ...stored,
      id,
      uid: stored?.uid || id,
      sourceId: "local",
      ...commonFields(draft),
      start: draft.start,
      end: draft.end,
      ...dateKeys(draft.allDay, draft.start, draft.end),
      busy: stored?.busy ?? true,
      myStatus: stored?.myStatus ?? "organizer",
      kind: draft.kind ?? stored?.kind,
      rrule: normaliseRecurrence(draft.repeat !== undefined ? draft.repeat : stored?.rrule),
    } as Event);
    setLocalEvents((list) => [...list.filter((event) => event.id !== id), record]);
    return eventProjectKey(id);
  }

  async function saveDraft(draft: EventDraft): Promise<void> {
    const { sourceId, calendarId } = splitCalendarKey(draft.target);
    const source = sourceById(settings(), sourceId);
    if (!source) fail("ed.errCalendar");

    if (source.kind === "local") {
      if (draft.masterId !== undefined && draft.occurrenceStart !== undefined) {
        const master = state().localEvents.find((event) => event.id === draft.masterId);
        if (!master) fail("ed.errCalendar");
        if (draft.scope === "series") applyProject(saveSeries(draft, master, draft.occurrenceStart), draft.projectId);
        else detachOccurrence(draft, master, draft.occurrenceStart);
        return;
      }
      applyProject(saveSingleLocal(draft), draft.projectId);
      return;
    }

    if (!source.accountId || calendarId === null) fail("ed.errCalendar");
    const adapter = adapterFor(source);
    if (!adapter) fail("ed.readOnly");
    let key: string;
    if (draft.id !== undefined && draft.remoteId !== undefined) {
      await adapter.updateEvent(source.accountId, calendarId, draft.remoteId, draft);
      key = eventProjectKey(draft.id);
    } else {
      const uid = await adapter.createEvent(source.accountId, calendarId, draft);
      key = seriesProjectKey(source.id, uid);
    }
    await forcedSync(source.id);
    applyProject(key, draft.projectId);
  }

  function undoAction(run: () => void) {
    return { label: translate("g.undo"), run };
  }

  async function deleteEvent(event: Event, scope: "occurrence" | "series" = "occurrence"): Promise<void> {
    const current = settings();
    if (isLocalEvent(event, current)) {
      if (event.masterId) {
        const master = state().localEvents.find((candidate) => candidate.id === event.masterId);
        if (!master) return;
        const undo = undoAction(() => setLocalEvents((list) => restoreRecord(list, master)));
        if (scope === "series") {
          setLocalEvents((list) => list.filter((candidate) => candidate.id !== master.id));
          actions.selectEvent(null);
          actions.pushToast(translate("ev.seriesDeleted"), "info", undo);
        } else {
          const rule = master.rrule ? { ...master.rrule, exdates: [...(master.rrule.exdates ?? []), event.start] } : undefined;
          setLocalEvents((list) => replaceRecord(list, { ...master, rrule: rule }));
          actions.selectEvent(null);
          actions.pushToast(translate("ev.occurrenceDeleted"), "info", undo);
        }
        return;
      }
      const stored = state().localEvents.find((candidate) => candidate.id === event.id);
      setLocalEvents((list) => list.filter((candidate) => candidate.id !== event.id));
      actions.selectEvent(null);
      actions.pushToast(
        translate("ev.deleted"),
        "info",
        stored ? undoAction(() => setLocalEvents((list) => restoreRecord(list, stored))) : undefined,
      );
      return;
    }

    const source = sourceById(current, event.sourceId);
    if (!source?.accountId || event.calendarId === undefined || !event.remoteId || !event.canEdit) fail("ed.readOnly");
    const adapter = adapterFor(source);
    if (!adapter) fail("ed.readOnly");
    const notify = source.kind === "google" && (event.attendees ?? []).some((attendee) => !attendee.organizer);
    await adapter.removeEvent(source.accountId, event.calendarId, event.remoteId, notify);
    setCachedEvents(source.id, (list) => list.filter((candidate) => candidate.id !== event.id));
    actions.selectEvent(null);
    actions.pushToast(translate("ev.deletedRemote", { c: source.name }));
    syncInBackground(source.id);
  }

  function canMoveEvent(event: Event): boolean {
    if (event.allDay || event.kind === "holiday") return false;
    const current = settings();
    if (isLocalEvent(event, current)) return true;
    const kind = sourceById(current, event.sourceId)?.kind;
    return event.canEdit === true && !!event.remoteId && isProviderKind(kind);
  }

  async function moveEvent(event: Event, start: number, end: number): Promise<void> {
    if (event.start === start && event.end === end) return;
    const local = isLocalEvent(event, settings());
    const moved = translate("ev.moved", { t: formatTimeRange(start, end) });
    if (local && !event.masterId) {
      const saved = state().localEvents.find((candidate) => candidate.id === event.id) ?? event;
      setLocalEvents((list) => list.map((candidate) => (candidate.id === event.id ? { ...candidate, start, end } : candidate)));
      actions.pushToast(moved, "info", undoAction(() => setLocalEvents((list) => restoreRecord(list, saved))));
      return;
    }
    const draft: EventDraft = { ...draftFromEvent(event, "edit"), start, end, scope: "occurrence" };
    if (!local) {
      // The view keeps the new times while the provider is asked.
      setCachedEvents(event.sourceId, (list) =>
        list.map((candidate) => (candidate.id === event.id ? { ...candidate, start, end } : candidate)),
      );
    }
    try {
      await saveDraft(draft);
    } catch (failure) {
      if (!local) await forcedSync(event.sourceId).catch(() => undefined);
      throw failure;
    }
    actions.pushToast(moved);
  }

  async function respondToEvent(event: Event, answer: RsvpAnswer): Promise<void> {
    const source = sourceById(settings(), event.sourceId);
    if (!source || !event.remoteId) fail("ev.cantRespond");
    if (isProviderKind(source.kind)) {
      const adapter = adapterFor(source);
      if (!adapter || !source.accountId || event.calendarId === undefined) fail("ev.cantRespond");
      await adapter.respond(source.accountId, event.calendarId, event.remoteId, answer);
    } else if (source.kind === "outlook" && remote.outlookAction) {
      await remote.outlookAction(source, event, answerToOutlook[answer]);
    } else {
      fail("ev.cantRespond");
    }
    setCachedEvents(source.id, (list) =>
      list.map((candidate) => (candidate.id === event.id ? { ...candidate, myStatus: answer } : candidate)),
    );
    actions.pushToast(translate(answerNotice[answer]));
    setTimeout(() => syncInBackground(source.id), respondSyncDelay);
  }

  async function openInOutlook(event: Event): Promise<void> {
    const source = sourceById(settings(), event.sourceId);
    if (source?.kind !== "outlook") return;
    if (!remote.outlookAction) throw new Error("Erro do Outlook");
    await remote.outlookAction(source, event, "open");
  }

  function createFocusBlock(start: number, end: number, title: string = translate("focus.title"), kind = "focus"): Event {
    const id = `local:${randomId()}`;
    const event: Event = { id, uid: id, sourceId: "local", title, start, end, allDay: false, busy: true, myStatus: "organizer", kind };
    setLocalEvents((list) => [...list, event]);
    actions.pushToast(
      translate("focus.created", { t: title }),
      "info",
      undoAction(() => setLocalEvents((list) => list.filter((candidate) => candidate.id !== id))),
    );
    return event;
  }

  function findFocusTime(minutes = 90): Event | null {
    const now = Date.now();
    const days = deps.findFreeSlots(visibleEvents(state()), settings(), {
      from: now + FIVE_MINUTES,
      days: 7,
      duration: Math.min(60, minutes),
      buffer: 0,
      minNoticeHours: 0,
      otherTz: null,
      otherTzWorkHours: false,
    });
    for (const day of days) {
      const slot = day.slots[0];
      if (!slot) continue;
      const start = Math.ceil(slot.start / FIVE_MINUTES) * FIVE_MINUTES;
      const end = Math.min(slot.end, start + minutes * MINUTE);
      if (end - start >= minFocusMinutes * MINUTE) return createFocusBlock(start, end);
    }
    actions.pushToast(translate("focus.none"), "error");
    return null;
  }

  function agendaText(day: number): string {
    return agendaOf(day, visibleEvents(state()));
  }

  async function copyAgenda(day: number): Promise<void> {
    await deps.copyText(agendaText(day));
    actions.pushToast(translate("agenda.copied"));
  }

  function setEventProject(event: Event, value: string | null, wholeSeries: boolean): void {
    const own = eventProjectKey(event.id);
    if (wholeSeries && event.uid) {
      setProjectKeys({ [own]: undefined, [seriesProjectKey(event.sourceId, event.uid)]: value ?? undefined });
    } else {
      setProjectKeys({ [own]: value ?? undefined });
    }
  }

  return {
    effectiveDefaultTarget,
    draftFromEvent,
    saveDraft,
    deleteEvent,
    canMoveEvent,
    moveEvent,
    respondToEvent,
    openInOutlook,
    createFocusBlock,
    findFocusTime,
    agendaText,
    copyAgenda,
    setEventProject,
    moveNote,
  };
}

export type EventActions = ReturnType<typeof createEventActions>;

/** The main page's event and source actions, over its store and the installed seams. */
export const eventActions: EventActions & SourceActions = {
  ...createEventActions({
    store: clientStore,
    actions: { patchSettings, pushToast, selectEvent },
    remote: remoteSeams,
    copyText: copyToClipboard,
    findFreeSlots,
  }),
  ...createSourceActions({
    store: clientStore,
    actions: { patchSettings, pushToast },
    remote: remoteSeams,
    accounts: hostCommands,
    heldGoogleSecret,
  }),
};
