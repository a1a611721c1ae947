import { useEffect, useRef, useState, type FormEvent } from "react";
import { hostCommands } from "../bridge/commands";
import { failureText } from "../bridge/host";
import { eventActions } from "../events/eventActions";
import { translate } from "../i18n/translate";
import { patchSettings } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { heldGoogleSecret, holdGoogleSecret } from "../store/googleSecret";
import { Button } from "../ui/Button";
import { Field } from "../ui/Field";
import { Spinner } from "../ui/Spinner";

/** Pause between showing the waiting state and starting the sign-in. */
export const connectPause = 50;

const providerWord = { google: "Google", microsoft: "Microsoft" } as const;

export function OAuthConnectForm({ provider, onDone }: { provider: "google" | "microsoft"; onDone: () => void }) {
  const [settings] = useState(() => clientStore.getState().settings);
  const [clientId, setClientId] = useState(provider === "google" ? settings.google.clientId : settings.microsoft.clientId);
  const [secret, setSecret] = useState(() => heldGoogleSecret());
  const [tenant, setTenant] = useState(settings.microsoft.tenant);
  const [showSteps, setShowSteps] = useState(clientId.trim() === "");
  const [waiting, setWaiting] = useState(false);
  const [error, setError] = useState("");
  // The sign-in goes on after the dialog closes; the form must not be touched then.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const help = translate("add.needClient", { p: providerWord[provider] });

  async function connect(event: FormEvent): Promise<void> {
    event.preventDefault();
    if (waiting) return;
    const id = clientId.trim();
    if (id === "") {
      setError(help);
      setShowSteps(true);
      return;
    }
    if (provider === "google") {
      patchSettings((current) => ({ google: { ...current.google, clientId: id } }));
      holdGoogleSecret(secret.trim());
    } else {
      patchSettings((current) => ({ microsoft: { ...current.microsoft, clientId: id, tenant: tenant.trim() || "common" } }));
    }
    setWaiting(true);
    setError("");
    await new Promise((resolve) => setTimeout(resolve, connectPause));
    try {
      await eventActions.connectAccount(provider);
      if (mounted.current) onDone();
    } catch (failure) {
      if (mounted.current) setError(failureText(failure));
    } finally {
      if (mounted.current) setWaiting(false);
    }
  }

  return (
    <form className="form add-form" onSubmit={connect}>
      <p className="help">{help}</p>
      <Field label={translate("add.clientId")}>
        <input name="clientId" autoFocus spellCheck={false} disabled={waiting} value={clientId} onChange={(e) => setClientId(e.target.value)} />
      </Field>
      {provider === "google" ? (
        <Field label={translate("add.clientSecret")}>
          <input name="clientSecret" type="password" autoComplete="off" disabled={waiting} value={secret} onChange={(e) => setSecret(e.target.value)} />
        </Field>
      ) : (
        <Field label={translate("add.tenant")}>
          <input name="tenant" spellCheck={false} disabled={waiting} value={tenant} onChange={(e) => setTenant(e.target.value)} />
        </Field>
      )}
      <div>
        <button type="button" className="link-btn" aria-expanded={showSteps} onClick={() => setShowSteps((on) => !on)}>
          {translate("add.howTo")}
        </button>
      </div>
      {showSteps && <pre className="steps">{translate(provider === "google" ? "set.googleSteps" : "set.msSteps")}</pre>}
      <div className="add-foot">
        {error && <span className="form-error" role="alert">{error}</span>}
        {waiting ? (
          <>
            <span className="add-waiting">
              <Spinner />
              {translate("add.connecting")}
            </span>
            <Button variant="ghost" label={translate("add.cancel")} onClick={() => hostCommands.oauthCancel().catch(() => undefined)} />
          </>
        ) : (
          <Button type="submit" variant="primary" label={translate("add.connect")} />
        )}
      </div>
    </form>
  );
}
