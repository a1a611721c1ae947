import { useState } from "react";
import { translate } from "../i18n/translate";
import { SharingSection } from "../sharing/SharingSection";
import { patchSettings } from "../store/actions";
import { heldGoogleSecret, holdGoogleSecret } from "../store/googleSecret";
import { useClientStore } from "../store/useClientStore";
import { colorStyle } from "../ui/cssVars";
import { Field } from "../ui/Field";
import { sourceKindLabels } from "./rules";
import { SettingsSection } from "./SettingsSection";

function GoogleSecret() {
  // The secret lives only in the page's memory, never in the settings document.
  const [secret, setSecret] = useState(heldGoogleSecret);
  return (
    <Field label={translate("add.clientSecret")}>
      <input
        type="password"
        autoComplete="off"
        value={secret}
        onChange={(e) => {
          const trimmed = e.target.value.trim();
          setSecret(trimmed);
          holdGoogleSecret(trimmed);
        }}
      />
    </Field>
  );
}

export function IntegrationsSettings() {
  const sources = useClientStore((s) => s.settings.sources);
  const google = useClientStore((s) => s.settings.google);
  const microsoft = useClientStore((s) => s.settings.microsoft);
  const accounts = sources.filter((source) => source.accountId);
  return (
    <>
      <SettingsSection title={translate("set.integrations")} hint={translate("set.integrationsHelp")}>
        {accounts.length > 0 && (
          <ul className="account-list">
            {accounts.map((source) => (
              <li key={source.id}>
                <span className="dot" style={colorStyle(source.color)} />
                <span>{source.email}</span>
                <small className="muted">{sourceKindLabels[source.kind]}</small>
              </li>
            ))}
          </ul>
        )}
      </SettingsSection>
      <SettingsSection title="Google">
        <div className="set-grid">
          <Field label={translate("add.clientId")}>
            <input
              type="text"
              value={google.clientId}
              onChange={(e) => patchSettings((s) => ({ google: { ...s.google, clientId: e.target.value.trim() } }))}
            />
          </Field>
          <GoogleSecret />
        </div>
        <p className="set-steps muted selectable">{translate("set.googleSteps")}</p>
      </SettingsSection>
      <SettingsSection title="Microsoft 365">
        <div className="set-grid">
          <Field label={translate("add.clientId")}>
            <input
              type="text"
              value={microsoft.clientId}
              onChange={(e) => patchSettings((s) => ({ microsoft: { ...s.microsoft, clientId: e.target.value.trim() } }))}
            />
          </Field>
          <Field label={translate("add.tenant")}>
            <input
              type="text"
              value={microsoft.tenant}
              onChange={(e) => patchSettings((s) => ({ microsoft: { ...s.microsoft, tenant: e.target.value.trim() } }))}
            />
          </Field>
        </div>
        <p className="set-steps muted selectable">{translate("set.msSteps")}</p>
      </SettingsSection>
      <SharingSection />
    </>
  );
}
