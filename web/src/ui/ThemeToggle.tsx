import { Monitor, Moon, Sun } from "lucide-react";
import { translate } from "../i18n/translate";
import { patchSettings } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { IconButton } from "./IconButton";
import { nextThemeSetting, themeSettingLabel } from "./theme";

export function ThemeToggle() {
  const theme = useClientStore((s) => s.settings.theme);
  const next = nextThemeSetting(theme);
  const label = translate("title.theme", { cur: translate(themeSettingLabel(theme)), next: translate(themeSettingLabel(next)) });
  const Icon = theme === "light" ? Sun : theme === "dark" ? Moon : Monitor;
  return (
    <IconButton label={label} onClick={() => patchSettings({ theme: next })}>
      <Icon size={15} />
    </IconButton>
  );
}
