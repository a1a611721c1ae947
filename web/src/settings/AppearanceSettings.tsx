import { Check } from "lucide-react";
import type { UiKey } from "../i18n/strings";
import { translate } from "../i18n/translate";
import { patchSettings } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Field } from "../ui/Field";
import { Segmented } from "../ui/Segmented";
import { accentThemes, type ThemeSetting } from "../ui/theme";
import { SettingsSection } from "./SettingsSection";

const themeCards: readonly { id: ThemeSetting; label: UiKey; hint: UiKey }[] = [
  { id: "light", label: "set.themeLight", hint: "theme.lightHint" },
  { id: "dark", label: "set.themeDark", hint: "theme.darkHint" },
  { id: "system", label: "set.themeSystem", hint: "theme.systemHint" },
];

function Preview({ dark }: { dark: boolean }) {
  return (
    <span className={dark ? "theme-preview is-dark" : "theme-preview"} aria-hidden="true">
      <span className="tp-bar" />
      <span className="tp-side" />
      <span className="tp-ev tp-ev1" />
      <span className="tp-ev tp-ev2" />
      <span className="tp-ev tp-ev3" />
    </span>
  );
}

export function AppearanceSettings() {
  const theme = useClientStore((s) => s.settings.theme);
  const accent = useClientStore((s) => s.settings.accent) || "quillon";
  const colorBy = useClientStore((s) => s.settings.colorBy);
  const hourHeight = useClientStore((s) => s.settings.hourHeight);
  return (
    <>
      <SettingsSection title={translate("set.theme")} hint={translate("theme.help")}>
        <div className="theme-cards" role="radiogroup" aria-label={translate("set.theme")}>
          {themeCards.map((card) => {
            const on = theme === card.id;
            return (
              <button key={card.id} type="button" role="radio" aria-checked={on} className={on ? "theme-card is-on" : "theme-card"} onClick={() => patchSettings({ theme: card.id })}>
                <span className="theme-previews">
                  {card.id === "system" ? (
                    <>
                      <Preview dark={false} />
                      <Preview dark />
                    </>
                  ) : (
                    <Preview dark={card.id === "dark"} />
                  )}
                </span>
                <span className="theme-name">
                  {translate(card.label)}
                  {on && <Check size={14} />}
                </span>
                <span className="muted small">{translate(card.hint)}</span>
              </button>
            );
          })}
        </div>
      </SettingsSection>

      <SettingsSection title={translate("theme.accent")} hint={translate("theme.accentHelp")}>
        <div className="accent-list" role="radiogroup" aria-label={translate("theme.accent")}>
          {accentThemes.map((option) => {
            const on = accent === option.id;
            return (
              <button key={option.id} type="button" role="radio" aria-checked={on} className={on ? "accent-option is-on" : "accent-option"} onClick={() => patchSettings({ accent: option.id })}>
                <span className="accent-swatch" style={{ background: `linear-gradient(135deg, ${option.light} 50%, ${option.dark} 50%)` }} />
                <span>{translate(option.label)}</span>
              </button>
            );
          })}
        </div>
      </SettingsSection>

      <SettingsSection title={translate("theme.events")}>
        <Field label={translate("set.colorBy")}>
          <Segmented<"calendar" | "project">
            value={colorBy}
            options={[
              { value: "calendar", label: translate("set.colorCalendar") },
              { value: "project", label: translate("set.colorProject") },
            ]}
            onChange={(value) => patchSettings({ colorBy: value })}
          />
        </Field>
        <Field label={`${translate("set.density")}: ${hourHeight}px`}>
          <input type="range" min={36} max={96} step={4} value={hourHeight} onChange={(e) => patchSettings({ hourHeight: Number(e.target.value) })} />
        </Field>
      </SettingsSection>
    </>
  );
}
