import type { ClockWeather } from "../store/records";
import { WeatherIcon } from "../ui/WeatherIcon";

/** A clock's current weather: a small icon and the rounded temperature. */
export function ClockWeatherLine({ weather }: { weather: ClockWeather }) {
  return (
    <span className="clock-wx num">
      <WeatherIcon code={weather.code} isDay={weather.isDay} size={14} />
      {Math.round(weather.temp)}°
    </span>
  );
}
