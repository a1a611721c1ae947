import { Copy, KeyRound, Trash } from "lucide-react";
import { useEffect, useState } from "react";
import { hostCommands } from "../bridge/commands";
import { failureText } from "../bridge/host";
import { copyText, openLink } from "../bridge/links";
import { translate } from "../i18n/translate";
import { patchSettings, pushToast } from "../store/actions";
import type { ShareRecord } from "../store/records";
import type { ShareDefaults } from "../store/settings";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { Field } from "../ui/Field";
import { IconButton } from "../ui/IconButton";
import { Toggle } from "../ui/Toggle";
import { apiKeyPlaceholder, historyShown, serviceName, serviceOrigin, serviceSite } from "./config";
import { ExpirySelect } from "./ExpirySelect";
import { createdText, isExpired } from "./form";
import { openShare, removeShareRecord } from "./share";
import "./sharing.css";

function open(url: string): void {
  openLink(url).catch((failure) => pushToast(failureText(failure), "error"));
}

function setDefault(patch: Partial<ShareDefaults>): void {
  patchSettings((settings) => ({ vessora: { ...settings.vessora, ...patch } }));
}

/** The sharing service's section of the settings. */
export function SharingSection() {
  const defaults = useClientStore((s) => s.settings.vessora);
  return (
    <section className="set-section share-section">
      <h2>{serviceName}</h2>
      <p className="muted">{translate("share.settingsHelp")}</p>
      <div className="share-section-actions">
        <Button
          variant="primary"
          icon={<KeyRound size={15} />}
          label={translate("share.cmd")}
          onClick={() => openShare({ type: "secret", content: "", label: "" })}
        />
        <Button variant="ghost" label={serviceSite} onClick={() => open(serviceOrigin)} />
      </div>
      <Toggle checked={defaults.e2e} onChange={(e2e) => setDefault({ e2e })} label={translate("share.e2e")} hint={translate("share.e2eHint")} />
      <Toggle
        checked={defaults.burnAfterRead}
        onChange={(burnAfterRead) => setDefault({ burnAfterRead })}
        label={translate("share.burn")}
        hint={translate("share.burnHint")}
      />
      <Field label={translate("share.expiry")}>
        <ExpirySelect value={defaults.expiresIn} onChange={(expiresIn) => setDefault({ expiresIn })} />
      </Field>
      <ApiKeyField />
      <ShareHistory />
    </section>
  );
}

function ApiKeyField() {
  const [hasKey, setHasKey] = useState(false);
  const [typed, setTyped] = useState("");
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let live = true;
    hostCommands
      .vessoraHasKey()
      .then((stored) => {
        if (live) setHasKey(stored === true);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  async function store(key: string | null): Promise<void> {
    if (saving) return;
    setSaving(true);
    try {
      await hostCommands.vessoraSetKey(key);
      setHasKey(key !== null);
      setTyped("");
      pushToast(translate(key !== null ? "share.keySaved" : "share.keyRemoved"));
    } catch (failure) {
      pushToast(failureText(failure), "error");
    } finally {
      setSaving(false);
    }
  }

  const blank = typed.trim() === "";
  return (
    <div className="share-key">
      <Field
        label={translate("share.apiKey")}
        hint={hasKey ? translate("share.apiKeySet") : translate("share.apiKeyHint", { site: serviceSite })}
      >
        <input
          type="password"
          name="vessoraKey"
          autoComplete="off"
          spellCheck={false}
          value={typed}
          placeholder={hasKey ? "••••••••" : apiKeyPlaceholder}
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !blank) void store(typed);
          }}
        />
      </Field>
      <div className="share-key-actions">
        {/* The host trims the key; it gets the text as typed. */}
        <Button label={translate("g.save")} disabled={blank || saving} onClick={() => void store(typed)} />
        {hasKey && <Button variant="danger" label={translate("set.remove")} disabled={saving} onClick={() => void store(null)} />}
      </div>
    </div>
  );
}

function ShareHistory() {
  const shares = useClientStore((s) => s.shares);
  const now = useClientStore((s) => s.now);
  if (shares.length === 0) return null;
  return (
    <div className="share-history">
      <h3>{translate("share.history")}</h3>
      <ul>
        {shares.slice(0, historyShown).map((record) => (
          <HistoryLine key={record.id} record={record} expired={isExpired(record, now)} />
        ))}
      </ul>
      <p className="muted small">{translate("share.historyHint")}</p>
    </div>
  );
}

function HistoryLine({ record, expired }: { record: ShareRecord; expired: boolean }) {
  const when = createdText(record);
  return (
    <li className={expired ? "share-line is-expired" : "share-line"} data-share-id={record.id}>
      <span className="share-line-label">
        {record.encrypted && <KeyRound size={13} />}
        <span>{record.label}</span>
      </span>
      <span className="muted small share-line-when">{expired ? `${when}, ${translate("share.expired")}` : when}</span>
      <span className="share-line-actions">
        {!record.encrypted && (
          <IconButton
            label={translate("ev.copyLink")}
            className="sm"
            onClick={() => void copyText(record.url).then(() => pushToast(translate("ev.linkCopied")))}
          >
            <Copy size={13} />
          </IconButton>
        )}
        {record.revokeUrl && !expired && (
          <button type="button" className="link-btn small" onClick={() => open(record.revokeUrl)}>
            {translate("share.revoke")}
          </button>
        )}
        <IconButton label={translate("set.remove")} className="sm" onClick={() => removeShareRecord(record.id)}>
          <Trash size={13} />
        </IconButton>
      </span>
    </li>
  );
}
