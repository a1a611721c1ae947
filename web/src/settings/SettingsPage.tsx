import { Bell, Briefcase, CalendarDays, Clock3, Database, KeyRound, Palette, Settings2, type LucideIcon } from "lucide-react";
import type { ComponentType } from "react";
import type { UiKey } from "../i18n/strings";
import { translate } from "../i18n/translate";
import { clientStore, type SettingsTabId } from "../store/clientStore";
import { useClientStore } from "../store/useClientStore";
import { AboutSettings } from "./AboutSettings";
import { AppearanceSettings } from "./AppearanceSettings";
import { CalendarsSettings } from "./CalendarsSettings";
import { ClocksSettings } from "./ClocksSettings";
import { GeneralSettings } from "./GeneralSettings";
import { IntegrationsSettings } from "./IntegrationsSettings";
import { NotificationsSettings } from "./NotificationsSettings";
import { ProjectsSettings } from "./ProjectsSettings";
import "./settings.css";

interface SettingsTab {
  id: SettingsTabId;
  label: UiKey;
  icon: LucideIcon;
  body: ComponentType;
}

export const settingsTabs: readonly SettingsTab[] = [
  { id: "general", label: "set.general", icon: Settings2, body: GeneralSettings },
  { id: "appearance", label: "set.appearance", icon: Palette, body: AppearanceSettings },
  { id: "calendars", label: "set.calendars", icon: CalendarDays, body: CalendarsSettings },
  { id: "notifications", label: "set.notifications", icon: Bell, body: NotificationsSettings },
  { id: "clocks", label: "set.clocks", icon: Clock3, body: ClocksSettings },
  { id: "projects", label: "set.projects", icon: Briefcase, body: ProjectsSettings },
  { id: "integrations", label: "set.integrations", icon: KeyRound, body: IntegrationsSettings },
  { id: "about", label: "set.about", icon: Database, body: AboutSettings },
];

/** The settings page: eight tabs over `settingsTab`. */
export function SettingsPage() {
  const current = useClientStore((s) => s.settingsTab);
  const tab = settingsTabs.find((entry) => entry.id === current) ?? settingsTabs[0]!;
  const Body = tab.body;
  return (
    <div className="page set-page">
      <h1>{translate("set.title")}</h1>
      <div className="set-layout">
        <nav className="set-tabs">
          {settingsTabs.map(({ id, label, icon: Icon }) => (
            <button
              key={id}
              type="button"
              className={id === tab.id ? "set-tab is-on" : "set-tab"}
              aria-current={id === tab.id ? "page" : undefined}
              onClick={() => clientStore.setState({ settingsTab: id })}
            >
              <Icon size={15} />
              <span>{translate(label)}</span>
            </button>
          ))}
        </nav>
        <div className="set-body">
          {/* A fresh body for each tab: its page-local copies start again from the settings. */}
          <Body key={tab.id} />
        </div>
      </div>
    </div>
  );
}
