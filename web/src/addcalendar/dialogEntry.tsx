import { fallbackCountries, listCountries } from "../adapters/holidays";
import { AddCalendarDialog } from "./AddCalendarDialog";
import type { CountrySource } from "./HolidaySourceForm";

const countries: CountrySource = { fallback: fallbackCountries, list: listCountries };

export default function AddCalendarEntry() {
  return <AddCalendarDialog countries={countries} />;
}
