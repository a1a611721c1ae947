import { Copy, KeyRound, Lock, Mail, ShieldCheck, TriangleExclamationPoint, WandSparkles } from "lucide-react";
import { useRef, useState } from "react";
import { failureText } from "../bridge/host";
import { copyText, openLink } from "../bridge/links";
import { translate } from "../i18n/translate";
import { pushToast } from "../store/actions";
import type { ShareDraft, ShareType } from "../store/records";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { Field } from "../ui/Field";
import { Modal } from "../ui/Modal";
import { Segmented } from "../ui/Segmented";
import { Toggle } from "../ui/Toggle";
import { maxAccessesLimit, serviceSite } from "./config";
import { generatePassword } from "./crypto";
import { ExpirySelect } from "./ExpirySelect";
import { expiryLabel, maxAccessesOf, shareMailLink, withPassword } from "./form";
import { closeShare, createShare, type ShareResult } from "./share";
import "./sharing.css";

const shareTypes = ["url", "text", "secret"] as const;

/** Opens a link; a refusal becomes an error notice. */
function open(url: string): void {
  openLink(url).catch((failure) => pushToast(failureText(failure), "error"));
}

export function ShareDialog({ draft }: { draft: ShareDraft }) {
  const defaults = useClientStore((s) => s.settings.vessora);
  const [type, setType] = useState<ShareType>(draft.type);
  const [label, setLabel] = useState(draft.label);
  const [content, setContent] = useState(draft.content);
  const [e2e, setE2e] = useState(defaults.e2e);
  const [expiresIn, setExpiresIn] = useState(defaults.expiresIn);
  const [burnAfterRead, setBurnAfterRead] = useState(draft.type === "secret" || defaults.burnAfterRead);
  const [maxViews, setMaxViews] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [result, setResult] = useState<ShareResult | null>(null);
  // Set before the first await, so a second click in the same moment sends nothing.
  const creating = useRef(false);
  const contentRef = useRef<HTMLTextAreaElement>(null);
  const focusContent = draft.content === "";

  function chooseType(next: ShareType): void {
    setType(next);
    if (next === "secret") setBurnAfterRead(true);
  }

  async function create(): Promise<void> {
    if (creating.current) return;
    creating.current = true;
    setBusy(true);
    setError("");
    try {
      const made = await createShare({
        type,
        content,
        label,
        e2e,
        expiresIn,
        burnAfterRead,
        maxAccesses: maxAccessesOf(maxViews),
        password,
        projectId: draft.projectId ?? null,
      });
      setResult(made);
      await copyText(made.url).catch(() => undefined);
      pushToast(translate("share.created"));
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      creating.current = false;
      setBusy(false);
    }
  }

  if (result) {
    return <ShareDone result={result} expiresIn={expiresIn} recipients={draft.recipients ?? []} />;
  }

  const title = `${translate("share.title")} (${serviceSite})`;
  const isLink = type === "url";
  const footer = (
    <>
      {error && <span className="form-error share-error">{error}</span>}
      <Button label={translate("g.cancel")} onClick={closeShare} />
      <Button
        variant="primary"
        icon={<Lock size={15} />}
        label={translate(busy ? "share.creating" : "share.create")}
        disabled={busy || content.trim() === ""}
        onClick={() => void create()}
      />
    </>
  );

  return (
    <Modal title={title} onClose={closeShare} width={560} footer={footer} className="share-modal">
      <div className="form share-form">
        <Segmented
          value={type}
          options={shareTypes.map((value) => ({ value, label: translate(`share.type.${value}`) }))}
          onChange={chooseType}
        />
        <Field label={translate("share.label")} hint={translate("share.labelHint")}>
          <input type="text" name="label" value={label} onChange={(e) => setLabel(e.target.value)} />
        </Field>
        {isLink ? (
          <Field label={translate("share.link")}>
            <input
              type="text"
              name="content"
              value={content}
              placeholder="https://"
              spellCheck={false}
              autoFocus={focusContent}
              onChange={(e) => setContent(e.target.value)}
            />
          </Field>
        ) : (
          <div className="share-content">
            <Field label={translate(type === "secret" ? "share.secretLabel" : "share.textLabel")}>
              <textarea
                ref={contentRef}
                name="content"
                className={type === "secret" ? "share-mono" : undefined}
                rows={type === "secret" ? 3 : 6}
                spellCheck={type === "secret" ? false : undefined}
                value={content}
                autoFocus={focusContent}
                onChange={(e) => setContent(e.target.value)}
              />
            </Field>
            {type === "secret" && (
              <button
                type="button"
                className="link-btn share-generate"
                onClick={() => {
                  setContent((current) => withPassword(current, generatePassword()));
                  contentRef.current?.focus();
                }}
              >
                <WandSparkles size={13} />
                <span>{translate("share.generate")}</span>
              </button>
            )}
          </div>
        )}
        <Toggle
          checked={e2e && !isLink}
          onChange={(on) => {
            if (!isLink) setE2e(on);
          }}
          label={
            <span className="share-toggle-label">
              <KeyRound size={14} />
              {translate("share.e2e")}
            </span>
          }
          hint={translate(isLink ? "share.e2eUrl" : "share.e2eHint")}
        />
        <div className="form-row">
          <Field label={translate("share.expiry")}>
            <ExpirySelect value={expiresIn} onChange={setExpiresIn} />
          </Field>
          <Field label={translate("share.maxAccesses")}>
            <input
              type="number"
              name="maxAccesses"
              min={1}
              max={maxAccessesLimit}
              value={maxViews}
              placeholder={translate("share.unlimited")}
              onChange={(e) => setMaxViews(e.target.value)}
            />
          </Field>
        </div>
        <Toggle checked={burnAfterRead} onChange={setBurnAfterRead} label={translate("share.burn")} hint={translate("share.burnHint")} />
        <Field label={translate("share.password")} hint={translate("share.passwordHint")}>
          {/* "new-password" keeps browsers from filling in a saved password. */}
          <input
            type="password"
            name="accessPassword"
            autoComplete="new-password"
            spellCheck={false}
            value={password}
            onChange={(e) => setPassword(e.target.value)}
          />
        </Field>
        <p className="muted small share-privacy">{translate("share.privacy", { site: serviceSite })}</p>
      </div>
    </Modal>
  );
}

function ShareDone({ result, expiresIn, recipients }: { result: ShareResult; expiresIn: number; recipients: readonly string[] }) {
  const { record, url, warning } = result;
  const expiry = translate("share.expires", { d: expiryLabel(expiresIn) });
  return (
    <Modal
      title={translate("share.doneTitle")}
      onClose={closeShare}
      width={560}
      className="share-modal"
      footer={<Button label={translate("g.close")} onClick={closeShare} />}
    >
      <div className="form share-done">
        <p className="share-done-text">
          <ShieldCheck size={18} />
          <span>{translate(record.encrypted ? "share.doneE2e" : "share.done")}</span>
        </p>
        <div className="share-link-row">
          <input
            type="text"
            readOnly
            name="link"
            className="share-mono"
            aria-label={translate("share.link")}
            value={url}
            onFocus={(e) => e.currentTarget.select()}
          />
          <Button
            icon={<Copy size={15} />}
            label={translate("g.copy")}
            onClick={() => {
              void copyText(url).then(() => pushToast(translate("ev.linkCopied")));
            }}
          />
        </div>
        {warning && (
          <p className="share-warning">
            <TriangleExclamationPoint size={16} />
            <span>{warning}</span>
          </p>
        )}
        <p className="muted small">{record.burnAfterRead ? `${translate("share.burnNote")} ${expiry}` : expiry}</p>
        {(recipients.length > 0 || record.revokeUrl) && (
          <div className="share-done-actions">
            {recipients.length > 0 && (
              <Button
                icon={<Mail size={15} />}
                label={translate("share.email", { n: recipients.length })}
                onClick={() => open(shareMailLink(recipients, record.label, url))}
              />
            )}
            {record.revokeUrl && <Button variant="ghost" label={translate("share.revoke")} onClick={() => open(record.revokeUrl)} />}
          </div>
        )}
      </div>
    </Modal>
  );
}
