import { useEffect, useState, type FormEvent } from "react";
import { failureText } from "../bridge/host";
import { eventActions } from "../events/eventActions";
import { translate } from "../i18n/translate";
import { pushToast } from "../store/actions";
import { Button } from "../ui/Button";
import { Field } from "../ui/Field";

export interface Country {
  countryCode: string;
  name: string;
}

export interface CountrySource {
  /** Shown at once, until the full list arrives. */
  fallback: readonly Country[];
  /** The full list; it never fails (it answers the fallback instead). */
  list: () => Promise<readonly Country[]>;
}

export function HolidaySourceForm({ countries, onDone }: { countries: CountrySource; onDone: () => void }) {
  const [list, setList] = useState<readonly Country[]>(countries.fallback);
  const [code, setCode] = useState("GB");
  const [error, setError] = useState("");

  useEffect(() => {
    let live = true;
    countries.list().then(
      (answer) => live && setList(answer),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [countries]);

  function submit(event: FormEvent): void {
    event.preventDefault();
    const name = list.find((country) => country.countryCode === code)?.name ?? code;
    try {
      eventActions.addHolidaySource(code, name);
    } catch (failure) {
      setError(failureText(failure));
      return;
    }
    pushToast(translate("add.added"));
    onDone();
  }

  return (
    <form className="form add-form" onSubmit={submit}>
      <Field label={translate("add.country")}>
        <select name="country" autoFocus value={code} onChange={(e) => setCode(e.target.value)}>
          {list.map((country) => (
            <option key={country.countryCode} value={country.countryCode}>
              {country.name}
            </option>
          ))}
        </select>
      </Field>
      <div className="add-foot">
        {error && <span className="form-error" role="alert">{error}</span>}
        <Button type="submit" variant="primary" label={translate("add.add")} />
      </div>
    </form>
  );
}
