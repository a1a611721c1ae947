// The reminder window's page: the active reminders the main page sends, and
// the user's choices sent back to it.
import { Bell, ExternalLink, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { inApp, invokeCommand, ownWindow, sendToWindow, subscribe } from "../bridge/host";
import { documentLanguage, setHour12, setLanguage, translate } from "../i18n/translate";
import { Button } from "../ui/Button";
import { IconButton } from "../ui/IconButton";
import { cardTimes, detailLine, fitHeight, snoozeChoices } from "./card";
import type { ActiveReminder, ReminderAction, ReminderUpdate } from "./types";

export const pageClockTick = 10_000;

function applyUpdate(update: ReminderUpdate): void {
  setLanguage(update.lang);
  setHour12(update.hour12);
  const root = document.documentElement;
  root.lang = documentLanguage();
  // The window theme is the host's own; only the style sheet follows here.
  root.setAttribute("data-theme", update.dark ? "dark" : "light");
  root.setAttribute("data-accent", update.accent || "quillon");
}

function send(action: ReminderAction): void {
  void sendToWindow("main", "reminders:action", action);
}

function ReminderCard({ reminder, now }: { reminder: ActiveReminder; now: number }) {
  const { when, range } = cardTimes(reminder, now);
  const detail = detailLine(reminder);
  const live = now >= reminder.start;
  const act = (action: ReminderAction["action"], minutes?: number) =>
    send(minutes === undefined ? { eventId: reminder.eventId, action } : { eventId: reminder.eventId, action, minutes });
  return (
    <div className={live ? "rem-item is-live" : "rem-item"} style={{ "--c": reminder.color } as React.CSSProperties}>
      <div className="rem-top">
        <span className="rem-when">{when}</span> <span className="rem-range">{range}</span>
      </div>
      <div className="rem-title">{reminder.title}</div>
      {detail && <div className="rem-sub">{detail}</div>}
      <div className="rem-actions">
        {reminder.meetingUrl && <Button variant="join" size="sm" label={translate("panel.join")} onClick={() => act("join")} />}
        <select
          value=""
          aria-label={translate("rem.snooze")}
          onChange={(e) => {
            const minutes = Number(e.target.value);
            if (e.target.value !== "" && Number.isFinite(minutes)) act("snooze", minutes);
          }}
        >
          <option value="" disabled hidden>
            {translate("rem.snooze")}
          </option>
          {snoozeChoices(reminder.start, now).map((choice) => (
            <option key={choice.minutes} value={choice.minutes}>
              {choice.label}
            </option>
          ))}
        </select>
        <IconButton className="sm rem-open" label={translate("panel.open")} onClick={() => act("open")}>
          <ExternalLink size={14} />
        </IconButton>
        <Button variant="ghost" size="sm" className="rem-dismiss" label={translate("rem.dismiss")} onClick={() => act("dismiss")} />
      </div>
    </div>
  );
}

export function ReminderApp() {
  const [update, setUpdate] = useState<ReminderUpdate | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const head = useRef<HTMLElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const foot = useRef<HTMLElement>(null);

  useEffect(() => {
    if (!inApp) return;
    let active = true;
    let end: (() => void) | undefined;
    subscribe("reminders:update", (e) => {
      const payload = e.payload as ReminderUpdate;
      if (!payload || !Array.isArray(payload.reminders)) return;
      applyUpdate(payload);
      setNow(Date.now());
      setUpdate(payload);
    })
      .then((unlisten) => {
        if (!active) return unlisten();
        end = unlisten;
        // The main page answers with the current list.
        void sendToWindow("main", "reminders:ready", null);
      })
      .catch(() => undefined);
    return () => {
      active = false;
      end?.();
    };
  }, []);

  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), pageClockTick);
    return () => clearInterval(timer);
  }, []);

  const reminders = update?.reminders ?? [];

  // Ask for the height the content needs after every new list.
  useLayoutEffect(() => {
    if (!update || !inApp) return;
    const el = list.current;
    let listHeight = 0;
    if (el) {
      // Measured without the stretch that fills the window, so the window can shrink too.
      const { flex, height } = el.style;
      el.style.flex = "none";
      el.style.height = "auto";
      listHeight = el.scrollHeight;
      el.style.flex = flex;
      el.style.height = height;
    }
    const height = fitHeight(head.current?.getBoundingClientRect().height, listHeight, foot.current?.getBoundingClientRect().height);
    invokeCommand("fit_reminder_window", { height }).catch(() => undefined);
  }, [update]);

  return (
    <div className="rem-app">
      <header className="rem-head" ref={head} data-drag-region>
        <Bell size={15} />
        <span className="rem-head-title">{translate("rem.title")}</span>
        <IconButton className="sm" label={translate("g.close")} onClick={() => void ownWindow.close()}>
          <X size={15} />
        </IconButton>
      </header>
      {reminders.length === 0 ? (
        <div className="rem-empty" ref={list}>
          {translate("g.loading")}
        </div>
      ) : (
        <div className="rem-list" ref={list}>
          {reminders.map((reminder) => (
            <ReminderCard key={reminder.eventId} reminder={reminder} now={now} />
          ))}
        </div>
      )}
      {reminders.length > 1 && (
        <footer className="rem-foot" ref={foot}>
          <Button variant="subtle" size="sm" label={translate("rem.dismissAll")} onClick={() => send({ action: "dismissAll" })} />
        </footer>
      )}
    </div>
  );
}
