import { Download, FolderOpen, Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { hostCommands } from "../bridge/commands";
import { failureText } from "../bridge/host";
import { translate } from "../i18n/translate";
import { ShortcutList } from "../shortcuts/ShortcutList";
import { globalShortcutRows, shortcutRows } from "../shortcuts/shortcuts";
import { pushToast } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { clearEventCache } from "../store/persistence";
import { useClientStore } from "../store/useClientStore";
import { syncAll } from "../sync/syncEngine";
import { Button } from "../ui/Button";
import { runExport } from "./exportNotice";
import { settingsExportText } from "./rules";
import { SettingsSection } from "./SettingsSection";

export const settingsFileName = "orvalis-definicoes.json";
const version = "1.2.0";

function DataFolder() {
  const [path, setPath] = useState("");
  useEffect(() => {
    let live = true;
    hostCommands
      .dataDir()
      .then((dir) => live && setPath(dir))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return (
    <div className="data-dir">
      <span className="field-label">{translate("set.dataDir")}</span>
      <code className="selectable">{path}</code>
      <Button
        size="sm"
        icon={<FolderOpen size={14} />}
        label={translate("set.openFolder")}
        disabled={path === ""}
        onClick={() => void hostCommands.revealPath(path).catch((failure) => pushToast(failureText(failure), "error"))}
      />
    </div>
  );
}

/**
 * Empties the event cache and synchronises again. A failed write of the empty
 * cache is shown instead of the notice; the cache in memory is empty anyway.
 */
export async function clearCacheAndResync(): Promise<void> {
  try {
    await clearEventCache();
    pushToast(translate("set.cacheCleared"));
  } catch (failure) {
    pushToast(failureText(failure), "error");
  }
  await syncAll().catch(() => undefined);
}

export function AboutSettings() {
  const globalHotkeys = useClientStore((s) => s.settings.globalHotkeys);
  return (
    <>
      <SettingsSection title={translate("set.shortcuts")}>
        <ShortcutList rows={shortcutRows()} />
        {globalHotkeys && (
          <>
            <h3 className="set-sub">{translate("help.global")}</h3>
            <ShortcutList rows={globalShortcutRows()} />
          </>
        )}
      </SettingsSection>
      <SettingsSection title={translate("set.about")}>
        <p>
          <strong>orvalis</strong> <span className="muted">{translate("set.version", { v: version })}</span>
        </p>
        <DataFolder />
        <div className="set-actions">
          <Button
            icon={<Download size={15} />}
            label={translate("set.exportSettings")}
            onClick={() => void runExport(() => hostCommands.exportFile(settingsFileName, settingsExportText(clientStore.getState().settings)))}
          />
          <Button variant="danger" icon={<Trash2 size={15} />} label={translate("set.clearCache")} onClick={() => void clearCacheAndResync()} />
        </div>
      </SettingsSection>
    </>
  );
}
