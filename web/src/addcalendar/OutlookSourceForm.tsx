import { useState } from "react";
import { failureText } from "../bridge/host";
import { eventActions } from "../events/eventActions";
import { translate } from "../i18n/translate";
import { pushToast } from "../store/actions";
import { Button } from "../ui/Button";

export function OutlookSourceForm({ onDone }: { onDone: () => void }) {
  const [error, setError] = useState("");

  function add(): void {
    try {
      eventActions.addOutlookSource();
    } catch (failure) {
      setError(failureText(failure));
      return;
    }
    pushToast(translate("add.added"));
    onDone();
  }

  return (
    <div className="form add-form">
      <p>{translate("add.outlookDesc")}</p>
      <p className="help">{translate("add.outlookNote")}</p>
      <div className="add-foot">
        {error && <span className="form-error" role="alert">{error}</span>}
        <Button variant="primary" autoFocus label={translate("add.add")} onClick={add} />
      </div>
    </div>
  );
}
