import { translate } from "../i18n/translate";
import { ShortcutList } from "../shortcuts/ShortcutList";
import { globalShortcutRows, shortcutRows } from "../shortcuts/shortcuts";
import { useClientStore } from "../store/useClientStore";
import { Modal } from "../ui/Modal";
import { closeHelp } from "./commands";
import "./palette.css";

const examples = ["quick.ex1", "quick.ex2", "quick.ex3"] as const;

export function HelpDialog() {
  const globalHotkeys = useClientStore((s) => s.settings.globalHotkeys);
  return (
    <Modal title={translate("help.title")} width={520} className="help-dialog" onClose={closeHelp}>
      <ShortcutList rows={shortcutRows()} />
      {globalHotkeys && (
        <>
          <h4>{translate("help.global")}</h4>
          <ShortcutList rows={globalShortcutRows()} />
        </>
      )}
      <h4>{translate("quick.title")}</h4>
      <p className="help">{translate("quick.help")}</p>
      <div className="quick-examples">
        {examples.map((key) => (
          <code key={key}>{translate(key)}</code>
        ))}
      </div>
    </Modal>
  );
}
