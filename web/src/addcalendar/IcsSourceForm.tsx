import { useState, type FormEvent } from "react";
import { failureText } from "../bridge/host";
import { eventActions } from "../events/eventActions";
import { translate } from "../i18n/translate";
import { paletteColor } from "../model/colors";
import { pushToast } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { ColorPicker } from "../ui/ColorPicker";
import { Field } from "../ui/Field";

const schemes = /^(?:https?|webcals?):\/\//i;

/** Whether the trimmed link has a scheme the host can fetch, in any case. */
export function isIcsLink(link: string): boolean {
  return schemes.test(link.trim());
}

export function IcsSourceForm({ onDone }: { onDone: () => void }) {
  const sourceCount = useClientStore((s) => s.settings.sources.length);
  const [link, setLink] = useState("");
  const [name, setName] = useState("");
  const [colour, setColour] = useState(() => paletteColor(sourceCount + 1));
  const [error, setError] = useState("");

  function submit(event: FormEvent): void {
    event.preventDefault();
    if (!isIcsLink(link)) {
      setError(translate("add.urlPh"));
      return;
    }
    try {
      eventActions.addIcsSource(link, name, colour);
    } catch (failure) {
      setError(failureText(failure));
      return;
    }
    pushToast(translate("add.added"));
    onDone();
  }

  return (
    <form className="form add-form" onSubmit={submit} noValidate>
      <Field label={translate("add.url")}>
        <input name="url" autoFocus spellCheck={false} placeholder={translate("add.urlPh")} value={link} onChange={(e) => setLink(e.target.value)} />
      </Field>
      <Field label={translate("add.name")}>
        <input name="name" placeholder={translate("add.namePh")} value={name} onChange={(e) => setName(e.target.value)} />
      </Field>
      <Field label={translate("add.color")}>
        <ColorPicker value={colour} onChange={setColour} />
      </Field>
      <p className="help">{translate("add.icsHelpGoogle")}</p>
      <p className="help">{translate("add.icsHelpOutlook")}</p>
      <div className="add-foot">
        {error && <span className="form-error" role="alert">{error}</span>}
        <Button type="submit" variant="primary" label={translate("add.add")} />
      </div>
    </form>
  );
}
