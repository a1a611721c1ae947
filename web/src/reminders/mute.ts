// Muting alerts, from the title bar, the palette and the notification-area menu.
import { translate } from "../i18n/translate";
import { MINUTE } from "../i18n/dates";
import { patchSettings, pushToast } from "../store/actions";

export function muteFor(minutes: number, now: number = Date.now()): void {
  patchSettings({ muteUntil: now + minutes * MINUTE });
  pushToast(translate("rem.muted"));
}

export function unmute(): void {
  patchSettings({ muteUntil: 0 });
  pushToast(translate("rem.unmuted"));
}
