import type { ClockWeather } from "../store/records";

/** A clock's current weather: a small icon and the rounded temperature. */
export function ClockWeatherLine({ weather }: { weather: ClockWeather }) {
  return <span className="clock-wx num">{Math.round(weather.temp)}°</span>;
}
