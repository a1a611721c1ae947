import { Check, CircleHelp, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { UiKey } from "../i18n/strings";
import { translate } from "../i18n/translate";
import { eventActions } from "../events/eventActions";
import type { Event, RsvpAnswer } from "../model/records";
import { pushToast } from "../store/actions";
import { Spinner } from "../ui/Spinner";

const answers: readonly { answer: RsvpAnswer; label: UiKey; icon: ReactNode }[] = [
  { answer: "accepted", label: "ev.rsvpYes", icon: <Check size={14} /> },
  { answer: "tentative", label: "ev.rsvpMaybe", icon: <CircleHelp size={14} /> },
  { answer: "declined", label: "ev.rsvpNo", icon: <X size={14} /> },
];

/** The answer buttons of an invitation; the current answer is pressed and sends nothing. */
export function RsvpBar({ event }: { event: Event }) {
  const [sending, setSending] = useState<RsvpAnswer | null>(null);
  const current = event.myStatus;
  const asking = current === undefined || current === "needsAction";

  async function send(answer: RsvpAnswer): Promise<void> {
    if (answer === current || sending !== null) return;
    setSending(answer);
    try {
      await eventActions.respondToEvent(event, answer);
    } catch (failure) {
      pushToast(failure instanceof Error ? failure.message : String(failure), "error");
    } finally {
      setSending(null);
    }
  }

  return (
    <div className="rsvp" role="group" aria-label={translate("ev.rsvp")}>
      <div className="rsvp-row">
        <span className="rsvp-q">{translate(asking ? "ev.rsvpAsk" : "ev.rsvp")}</span>
        <div className="rsvp-btns">
          {answers.map(({ answer, label, icon }) => (
            <button
              key={answer}
              type="button"
              className={current === answer ? `rsvp-btn ans-${answer} is-on` : `rsvp-btn ans-${answer}`}
              aria-pressed={current === answer}
              disabled={sending !== null}
              onClick={() => void send(answer)}
            >
              {sending === answer ? <Spinner size={12} /> : icon}
              <span>{translate(label)}</span>
            </button>
          ))}
        </div>
      </div>
      {event.recurring && <small className="muted">{translate("ev.rsvpOccurrence")}</small>}
    </div>
  );
}
