import { Bell, BellOff, Copy, Minus, PanelRight, RefreshCw, Search, Square, X } from "lucide-react";
import { useEffect, useState } from "react";
import { inApp, ownWindow } from "../bridge/host";
import { formatTime } from "../i18n/format";
import { translate } from "../i18n/translate";
import { muteFor, unmute } from "../reminders/mute";
import { clientStore } from "../store/clientStore";
import { patchSettings } from "../store/actions";
import { syncAll } from "../sync/syncEngine";
import { useClientStore } from "../store/useClientStore";
import { IconButton } from "../ui/IconButton";
import { ThemeToggle } from "../ui/ThemeToggle";

const productName = "orvalis";

function SyncButton() {
  const syncing = useClientStore((s) => Object.values(s.sync).some((entry) => entry?.state === "syncing"));
  return (
    <IconButton label={translate(syncing ? "title.syncing" : "title.sync")} className="tb-sync" onClick={() => void syncAll(true)}>
      <RefreshCw size={15} className={syncing ? "spin" : undefined} />
    </IconButton>
  );
}

function MuteButton() {
  const muteUntil = useClientStore((s) => s.settings.muteUntil);
  const now = useClientStore((s) => s.now);
  if (muteUntil > now) {
    const time = formatTime(muteUntil);
    return (
      <>
        <IconButton label={`${translate("title.mutedUntil", { time })}. ${translate("title.unmute")}`} active onClick={unmute}>
          <BellOff size={15} />
        </IconButton>
        <span className="tb-muted-until">{time}</span>
      </>
    );
  }
  return (
    <IconButton label={translate("title.mute")} onClick={() => muteFor(60)}>
      <Bell size={15} />
    </IconButton>
  );
}

function PanelToggle() {
  const shown = useClientStore((s) => s.settings.rightPanel);
  return (
    <IconButton label={translate("title.panel")} active={shown} aria-pressed={shown} onClick={() => patchSettings((s) => ({ rightPanel: !s.rightPanel }))}>
      <PanelRight size={15} />
    </IconButton>
  );
}

function WindowButtons() {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let live = true;
    const read = () =>
      ownWindow
        .isMaximized()
        .then((value) => live && setMaximized(value))
        .catch(() => undefined);
    read();
    const unlisten = ownWindow.onResized(read).catch(() => () => undefined);
    return () => {
      live = false;
      unlisten.then((stop) => stop());
    };
  }, []);
  const ignore = () => undefined;
  return (
    <div className="tb-win">
      <button type="button" aria-label={translate("title.minimize")} title={translate("title.minimize")} onClick={() => ownWindow.minimize().catch(ignore)}>
        <Minus size={16} />
      </button>
      <button type="button" aria-label={translate("title.maximize")} title={translate("title.maximize")} onClick={() => ownWindow.toggleMaximize().catch(ignore)}>
        {maximized ? <Copy size={13} className="restore-icon" /> : <Square size={13} />}
      </button>
      <button type="button" className="tb-close" aria-label={translate("title.close")} title={translate("title.close")} onClick={() => ownWindow.close().catch(ignore)}>
        <X size={16} />
      </button>
    </div>
  );
}

export function TitleBar() {
  return (
    <header className="titlebar" data-drag-region>
      <div className="tb-brand" data-drag-region>
        <img src="/logo.svg" alt="" width={18} height={18} draggable={false} data-drag-region />
        <span data-drag-region>{productName}</span>
      </div>
      <button type="button" className="tb-search" onClick={() => clientStore.setState({ searchOpen: true })}>
        <Search size={14} />
        <span>{translate("title.search")}</span>
        <span className="kbd">Ctrl K</span>
      </button>
      <div className="tb-actions" data-drag-region>
        <SyncButton />
        <MuteButton />
        <ThemeToggle />
        <PanelToggle />
      </div>
      {inApp && <WindowButtons />}
    </header>
  );
}
