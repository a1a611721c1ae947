import { useEffect, useState } from "react";
import { dateKey } from "../i18n/dates";
import type { UiKey } from "../i18n/strings";
import { translate } from "../i18n/translate";
import type { Frequency, LocalRecurrence } from "../model/records";
import { Field } from "../ui/Field";
import { Segmented } from "../ui/Segmented";
import { chipDays, chipLabel, repeatSummary } from "./form";
import {
  applyRepeatChoice,
  boundedNumber,
  maxCount,
  maxInterval,
  repeatChoice,
  repeatChoices,
  repeatEnd,
  repeatEnds,
  toggledDay,
  withCount,
  withFrequency,
  withInterval,
  withRepeatEnd,
  withUntil,
  type RepeatChoice,
  type RepeatEnd,
} from "./transforms";

const choiceLabels: Readonly<Record<RepeatChoice, UiKey>> = {
  none: "rep.none",
  daily: "rep.daily",
  weekdays: "rep.weekdays",
  weekly: "rep.weekly",
  monthly: "rep.monthly",
  yearly: "rep.yearly",
  custom: "rep.custom",
};

const endLabels: Readonly<Record<RepeatEnd, UiKey>> = { never: "rep.never", onDate: "rep.onDate", after: "rep.after" };

const units: readonly { freq: Frequency; label: UiKey }[] = [
  { freq: "daily", label: "rep.unitDays" },
  { freq: "weekly", label: "rep.unitWeeks" },
  { freq: "monthly", label: "rep.unitMonths" },
  { freq: "yearly", label: "rep.unitYears" },
];

/** A number field that keeps what is typed while the rule takes the number it stands for. */
function NumberField({ value, max, label, onChange }: { value: number; max: number; label: string; onChange: (text: string) => void }) {
  const [text, setText] = useState(String(value));
  useEffect(() => {
    if (boundedNumber(text, max) !== value) setText(String(value));
  }, [value]);
  return (
    <input
      type="number"
      className="ed-number"
      aria-label={label}
      min={1}
      max={max}
      value={text}
      onChange={(event) => {
        setText(event.target.value);
        onChange(event.target.value);
      }}
    />
  );
}

export interface RepeatBoxProps {
  rule: LocalRecurrence | null | undefined;
  start: number;
  onChange: (rule: LocalRecurrence | null) => void;
}

export function RepeatBox({ rule, start, onChange }: RepeatBoxProps) {
  const choice = repeatChoice(rule);
  const summary = rule ? repeatSummary(rule, start) : null;
  return (
    <div className="ed-repeat">
      <Field label={translate("rep.label")}>
        <select value={choice} onChange={(event) => onChange(applyRepeatChoice(rule, event.target.value as RepeatChoice, start))}>
          {repeatChoices.map((value) => (
            <option key={value} value={value}>
              {translate(choiceLabels[value])}
            </option>
          ))}
        </select>
      </Field>
      {rule && (
        <>
          <div className="ed-inline">
            <span className="field-label">{translate("rep.ends")}</span>
            <Segmented<RepeatEnd>
              value={repeatEnd(rule)}
              options={repeatEnds.map((value) => ({ value, label: translate(endLabels[value]) }))}
              onChange={(value) => onChange(withRepeatEnd(rule, value, start))}
            />
            {rule.until && (
              <input
                type="date"
                aria-label={translate("rep.onDate")}
                min={dateKey(start)}
                value={rule.until}
                onChange={(event) => onChange(withUntil(rule, event.target.value, start))}
              />
            )}
            {!rule.until && rule.count !== undefined && rule.count !== null && (
              <NumberField value={rule.count} max={maxCount} label={translate("rep.after")} onChange={(text) => onChange(withCount(rule, text))} />
            )}
          </div>
          {choice === "custom" && (
            <div className="ed-inline">
              <span className="field-label">{translate("rep.every")}</span>
              <NumberField
                value={rule.interval ?? 1}
                max={maxInterval}
                label={translate("rep.every")}
                onChange={(text) => onChange(withInterval(rule, text))}
              />
              <select
                aria-label={translate("rep.every")}
                value={rule.freq}
                onChange={(event) => onChange(withFrequency(rule, event.target.value as Frequency))}
              >
                {units.map((unit) => (
                  <option key={unit.freq} value={unit.freq}>
                    {translate(unit.label)}
                  </option>
                ))}
              </select>
            </div>
          )}
          {rule.freq === "weekly" && (choice === "weekly" || choice === "custom") && (
            <div className="ed-days">
              {chipDays.map((day) => {
                const on = (rule.byDay ?? []).includes(day);
                return (
                  <button
                    key={day}
                    type="button"
                    className={on ? "chip is-on" : "chip"}
                    aria-pressed={on}
                    data-day={day}
                    onClick={() => onChange(toggledDay(rule, day))}
                  >
                    {chipLabel(day)}
                  </button>
                );
              })}
            </div>
          )}
          {summary && <div className="help ed-rule-text">{summary}</div>}
        </>
      )}
    </div>
  );
}
