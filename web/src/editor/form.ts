// What the editor offers for a draft: which parts show, the choices of its
// selects, the checks before a save.
import { editTargets, splitCalendarKey } from "../events/drafts";
import type { UiKey } from "../i18n/strings";
import { formatDate } from "../i18n/format";
import { translate } from "../i18n/translate";
import { isProviderKind } from "../model/adapters";
import { recurrenceText } from "../events/recurrence";
import type { EventDraft, LocalRecurrence, Project, Source, SourceKind } from "../model/records";
import type { Clock } from "../store/settings";
import { isValidZone, sameZone, zoneLabel } from "../zones/zones";
import { withShownDays } from "./transforms";

export const reminderChoices: readonly number[] = [0, 5, 10, 15, 30, 60, 120, 1440];

/** Colour shown by the picker while the draft has none. */
export const defaultEventColor = "#7B61D1";

/** Monday to Sunday. */
export const chipDays: readonly number[] = [1, 2, 3, 4, 5, 6, 0];

export interface Choice {
  value: string;
  label: string;
}

/** The draft as the editor starts from it. */
export function openingDraft(draft: EventDraft): EventDraft {
  const next = { ...draft };
  if (next.masterId !== undefined && next.scope === undefined) next.scope = "occurrence";
  if (next.repeat) next.repeat = withShownDays(next.repeat, next.start);
  return next;
}

export function targetKind(draft: Pick<EventDraft, "target">, sources: readonly Source[]): SourceKind | undefined {
  return sources.find((source) => source.id === splitCalendarKey(draft.target).sourceId)?.kind;
}

export interface EditorParts {
  existing: boolean;
  kind: SourceKind | undefined;
  scope: boolean;
  repeat: boolean;
  occurrenceNote: boolean;
  meeting: boolean;
  attendees: boolean;
  color: boolean;
}

export function editorParts(draft: EventDraft, sources: readonly Source[]): EditorParts {
  const existing = draft.id !== undefined;
  const kind = targetKind(draft, sources);
  const repeat = existing
    ? kind === "local" && (draft.masterId === undefined || draft.scope === "series")
    : kind === "local" || isProviderKind(kind);
  return {
    existing,
    kind,
    scope: draft.masterId !== undefined,
    repeat,
    occurrenceNote: existing && draft.occurrence === true,
    meeting: !existing && isProviderKind(kind),
    attendees: isProviderKind(kind),
    color: kind === "local",
  };
}

export function dialogTitleKey(draft: EventDraft): UiKey {
  if (draft.id !== undefined) return "ed.edit";
  if (draft.kind === "focus") return "focus.title";
  return "ed.new";
}

/** The calendars a draft may go to; an edited event's own calendar is listed even when it cannot take new events. */
export function calendarChoices(draft: EventDraft, sources: readonly Source[]): Choice[] {
  const choices: Choice[] = editTargets(sources).map(({ value, label }) => ({ value, label }));
  if (draft.id !== undefined && !choices.some((choice) => choice.value === draft.target)) {
    const { sourceId } = splitCalendarKey(draft.target);
    const source = sources.find((candidate) => candidate.id === sourceId);
    choices.push({ value: draft.target, label: source ? source.email || source.name : draft.target });
  }
  return choices;
}

const noReminder = "none";

export function reminderValue(reminder: number | null | undefined): string {
  return reminder === null || reminder === undefined ? noReminder : String(reminder);
}

export function reminderFromValue(value: string): number | null {
  return value === noReminder ? null : Number(value);
}

/** The reminder list; a draft's own offset that is not among them is listed too, so the field shows it. */
export function reminderOptions(current: number | null | undefined): Choice[] {
  const minutes = [...reminderChoices];
  if (typeof current === "number" && !minutes.includes(current)) minutes.push(current);
  minutes.sort((a, b) => a - b);
  return [
    ...minutes.map((n) => ({ value: String(n), label: translate("ed.minBefore", { n }) })),
    { value: noReminder, label: translate("ed.noReminder") },
  ];
}

const autoProject = "auto";
const noProject = "none";

/** "Automático" while the draft has no project choice; "Sem projeto" for the explicit empty one. */
export function projectValue(projectId: string | null | undefined): string {
  if (projectId === undefined || projectId === null) return autoProject;
  return projectId === "" ? noProject : `p:${projectId}`;
}

export function withProjectValue(draft: EventDraft, value: string): EventDraft {
  const next = { ...draft };
  if (value === autoProject) delete next.projectId;
  else next.projectId = value === noProject ? "" : value.slice(2);
  return next;
}

/** Empty while every project is archived: the field is then not shown. */
export function projectOptions(projects: readonly Project[]): Choice[] {
  const active = projects.filter((project) => !project.archived);
  if (active.length === 0) return [];
  return [
    { value: autoProject, label: translate("ed.projectAuto") },
    { value: noProject, label: translate("ev.noProject") },
    ...active.map((project) => ({
      value: `p:${project.id}`,
      label: project.client ? `${project.client}: ${project.name}` : project.name,
    })),
  ];
}

/** The local zone first, then each world clock's zone once, with the first clock's label. */
export function zoneChoices(local: string, clocks: readonly Pick<Clock, "tz" | "label">[]): Choice[] {
  const choices: Choice[] = [{ value: local, label: `${zoneLabel(local, clocks)} (${translate("clock.here").toLowerCase()})` }];
  for (const clock of clocks) {
    if (!isValidZone(clock.tz) || choices.some((choice) => sameZone(choice.value, clock.tz))) continue;
    choices.push({ value: clock.tz, label: clock.label });
  }
  return choices;
}

/** The short weekday name of a chip, without dots. */
export function chipLabel(weekday: number): string {
  // 7 January 2024 was a Sunday.
  return formatDate(new Date(2024, 0, 7 + weekday).getTime(), { weekday: "short" }).replace(/\./g, "");
}

type Check = (draft: EventDraft, repeatShown: boolean) => boolean;

// The checks before a save, in the order their messages are given; each answers true when it fails.
const checks: readonly [UiKey, Check][] = [
  ["ed.errTitle", (draft) => draft.title.trim() === ""],
  ["ed.errRange", (draft) => !(draft.end > draft.start)],
  ["rep.errDays", (draft, repeatShown) => repeatShown && draft.repeat?.freq === "weekly" && !(draft.repeat.byDay && draft.repeat.byDay.length > 0)],
];

/** The first check that fails, in the order title, times, weekly days; null when the draft may be saved. */
export function draftError(draft: EventDraft, repeatShown: boolean): UiKey | null {
  return checks.find(([, fails]) => fails(draft, repeatShown))?.[0] ?? null;
}

/** Whether the check behind a message still fails, so the message may stay; any other message always stays. */
export function errorStands(key: UiKey, draft: EventDraft, repeatShown: boolean): boolean {
  const check = checks.find(([candidate]) => candidate === key);
  return check ? check[1](draft, repeatShown) : true;
}

/** The repeat box's summary of the rule; none for a weekly rule without days, which cannot be saved. */
export function repeatSummary(rule: LocalRecurrence, start: number): string | null {
  if (rule.freq === "weekly" && !(rule.byDay && rule.byDay.length > 0)) return null;
  return recurrenceText(rule, start);
}

/** What goes to the save: without the repeat box, no `repeat`, so the stored rule stays. */
export function draftToSave(draft: EventDraft, repeatShown: boolean): EventDraft {
  if (repeatShown) return draft;
  const out = { ...draft };
  delete out.repeat;
  return out;
}
