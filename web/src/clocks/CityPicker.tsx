import { MapPin, Search } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { translate } from "../i18n/translate";
import { createCitySearch, type PlaceChoice, type PlaceSearch, searchDelay } from "./citySearch";
import { placeSearch } from "./placeSearch";
import "./clocks.css";

export interface PickedPlace {
  label: string;
  tz: string;
  lat?: number;
  lon?: number;
}

export interface CityPickerProps {
  onPick: (place: PickedPlace) => void;
  placeholder?: string;
  autoFocus?: boolean;
  /** The place search; the geocoding service by default. */
  search?: PlaceSearch;
}

/** Time for a click on a result to land before the list closes on blur. */
const blurDelay = 150;

export function CityPicker({ onPick, placeholder, autoFocus, search = placeSearch }: CityPickerProps) {
  const [text, setText] = useState("");
  const [results, setResults] = useState<PlaceChoice[]>([]);
  const [open, setOpen] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const blurTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const finder = useMemo(
    () =>
      createCitySearch(search, (found) => {
        setResults(found);
        setOpen(found.length > 0);
      }),
    [search],
  );
  useEffect(
    () => () => {
      clearTimeout(timer.current);
      clearTimeout(blurTimer.current);
      finder.reset();
    },
    [finder],
  );

  const change = (value: string) => {
    setText(value);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => void finder.run(value), searchDelay);
  };

  const pick = (choice: PlaceChoice) => {
    const place: PickedPlace = { label: choice.label, tz: choice.tz };
    if (choice.lat !== undefined && choice.lon !== undefined) {
      place.lat = choice.lat;
      place.lon = choice.lon;
    }
    clearTimeout(timer.current);
    finder.reset();
    setText("");
    setResults([]);
    setOpen(false);
    onPick(place);
  };

  const label = placeholder ?? translate("set.searchCity");
  return (
    <div className="city-picker">
      <div className="city-input">
        <Search size={14} aria-hidden />
        <input
          type="text"
          style={{ paddingLeft: 30 }}
          value={text}
          placeholder={label}
          aria-label={label}
          autoFocus={autoFocus}
          autoComplete="off"
          spellCheck={false}
          onChange={(e) => change(e.target.value)}
          onFocus={() => {
            clearTimeout(blurTimer.current);
            if (results.length > 0) setOpen(true);
          }}
          onBlur={() => {
            clearTimeout(blurTimer.current);
            blurTimer.current = setTimeout(() => setOpen(false), blurDelay);
          }}
        />
      </div>
      {open && results.length > 0 && (
        <div className="city-results" role="listbox">
          {results.map((choice) => (
            <button
              key={`${choice.tz}|${choice.label}|${choice.lat ?? ""}|${choice.lon ?? ""}`}
              type="button"
              role="option"
              aria-selected={false}
              className="city-result"
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => pick(choice)}
            >
              <MapPin size={14} aria-hidden />
              <span className="city-label">{choice.label}</span>
              <span className="city-sub">{choice.sub || choice.tz}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
