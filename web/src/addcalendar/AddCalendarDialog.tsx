import { ChevronLeft, Link, Monitor, PartyPopper } from "lucide-react";
import { useState, type ReactNode } from "react";
import { translate } from "../i18n/translate";
import { clientStore } from "../store/clientStore";
import { IconButton } from "../ui/IconButton";
import { Modal } from "../ui/Modal";
import { HolidaySourceForm, type CountrySource } from "./HolidaySourceForm";
import { IcsSourceForm } from "./IcsSourceForm";
import { OAuthConnectForm } from "./OAuthConnectForm";
import { OutlookSourceForm } from "./OutlookSourceForm";
import "./addcalendar.css";

export type AddKind = "google" | "microsoft" | "outlook" | "ics" | "holidays";

function GoogleLogo() {
  return (
    <svg width={22} height={22} viewBox="0 0 48 48" aria-hidden="true">
      <path fill="#4285F4" d="M45.1 24.5c0-1.6-.1-3.1-.4-4.5H24v8.5h11.8c-.5 2.8-2.1 5.1-4.4 6.7v5.5h7.1c4.2-3.8 6.6-9.5 6.6-16.2z" />
      <path fill="#34A853" d="M24 46c5.9 0 10.9-2 14.5-5.3l-7.1-5.5c-2 1.3-4.5 2.1-7.4 2.1-5.7 0-10.5-3.8-12.2-9H4.5v5.7C8.1 41.1 15.5 46 24 46z" />
      <path fill="#FBBC05" d="M11.8 28.3c-.4-1.3-.7-2.8-.7-4.3s.3-3 .7-4.3v-5.7H4.5C3 17 2.2 20.4 2.2 24s.8 7 2.3 10l7.3-5.7z" />
      <path fill="#EA4335" d="M24 10.7c3.2 0 6.1 1.1 8.4 3.3l6.3-6.3C34.9 4.2 29.9 2 24 2 15.5 2 8.1 6.9 4.5 14l7.3 5.7c1.7-5.2 6.5-9 12.2-9z" />
    </svg>
  );
}

function MicrosoftLogo() {
  return (
    <svg width={20} height={20} viewBox="0 0 20 20" aria-hidden="true">
      <rect x="0" y="0" width="9.5" height="9.5" fill="#F25022" />
      <rect x="10.5" y="0" width="9.5" height="9.5" fill="#7FBA00" />
      <rect x="0" y="10.5" width="9.5" height="9.5" fill="#00A4EF" />
      <rect x="10.5" y="10.5" width="9.5" height="9.5" fill="#FFB900" />
    </svg>
  );
}

const choices: readonly { kind: AddKind; icon: () => ReactNode; title: Parameters<typeof translate>[0]; desc: Parameters<typeof translate>[0] }[] = [
  { kind: "google", icon: () => <GoogleLogo />, title: "add.google", desc: "add.googleDesc" },
  { kind: "microsoft", icon: () => <MicrosoftLogo />, title: "add.microsoft", desc: "add.microsoftDesc" },
  { kind: "outlook", icon: () => <Monitor size={20} />, title: "add.outlook", desc: "add.outlookDesc" },
  { kind: "ics", icon: () => <Link size={20} />, title: "add.ics", desc: "add.icsDesc" },
  { kind: "holidays", icon: () => <PartyPopper size={20} />, title: "add.holidays", desc: "add.holidaysDesc" },
];

export function closeAddCalendar(): void {
  clientStore.setState({ addOpen: false });
}

export function AddCalendarDialog({ countries }: { countries: CountrySource }) {
  const [kind, setKind] = useState<AddKind | null>(null);
  const chosen = choices.find((choice) => choice.kind === kind);

  const title = chosen ? (
    <span className="add-head">
      <IconButton label={translate("add.back")} onClick={() => setKind(null)}>
        <ChevronLeft size={16} />
      </IconButton>
      {translate(chosen.title)}
    </span>
  ) : (
    translate("add.title")
  );

  let body: ReactNode;
  switch (kind) {
    case null:
      body = (
        <div className="add-grid">
          {choices.map((choice) => (
            <button key={choice.kind} type="button" className="add-option" data-kind={choice.kind} onClick={() => setKind(choice.kind)}>
              <span className="add-icon">{choice.icon()}</span>
              <span>
                <b>{translate(choice.title)}</b>
                <span className="add-desc">{translate(choice.desc)}</span>
              </span>
            </button>
          ))}
        </div>
      );
      break;
    case "ics":
      body = <IcsSourceForm onDone={closeAddCalendar} />;
      break;
    case "holidays":
      body = <HolidaySourceForm countries={countries} onDone={closeAddCalendar} />;
      break;
    case "outlook":
      body = <OutlookSourceForm onDone={closeAddCalendar} />;
      break;
    case "google":
    case "microsoft":
      body = <OAuthConnectForm key={kind} provider={kind} onDone={closeAddCalendar} />;
      break;
  }

  return (
    <Modal title={title} width={560} className="add-modal" onClose={closeAddCalendar}>
      {body}
    </Modal>
  );
}
