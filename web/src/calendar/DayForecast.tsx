import { dateKey } from "../i18n/dates";
import { useClientStore } from "../store/useClientStore";
import { WeatherIcon } from "../ui/WeatherIcon";

/** The day's forecast beside its number: icon and rounded maximum, the range as tooltip; nothing without one. */
export function DayForecast({ day, size }: { day: number; size: number }) {
  const key = dateKey(day);
  const forecast = useClientStore((s) => s.weather?.daily.find((entry) => entry.date === key));
  if (!forecast) return null;
  const max = Math.round(forecast.max);
  return (
    <span className="day-forecast" title={`${Math.round(forecast.min)}° / ${max}°`}>
      <WeatherIcon code={forecast.code} size={size} />
      <span className="num">{max}°</span>
    </span>
  );
}
