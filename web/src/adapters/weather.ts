// Forecasts, clock weather and place search from the Open-Meteo forecast and
// geocoding web APIs, and the names of the WMO weather codes.
import { fetchJson } from "../bridge/fetch";
import { currentLanguage } from "../i18n/translate";
import type { Clock, WeatherPlace } from "../store/settings";
import type { ClockWeather, Weather } from "../store/records";

export const forecastUrl = "https://api.open-meteo.com/v1/forecast";
export const geocodingUrl = "https://geocoding-api.open-meteo.com/v1/search";

export type Units = "c" | "f";

function temperatureUnit(units: Units | string): string {
  return units === "f" ? "fahrenheit" : "celsius";
}

interface ForecastAnswer {
  utc_offset_seconds?: number;
  current?: {
    temperature_2m: number;
    apparent_temperature: number;
    relative_humidity_2m: number;
    weather_code: number;
    wind_speed_10m: number;
    is_day: number;
  };
  daily?: {
    time?: string[];
    weather_code?: number[];
    temperature_2m_max?: number[];
    temperature_2m_min?: number[];
    precipitation_probability_max?: number[];
    sunrise?: string[];
    sunset?: string[];
  };
  hourly?: {
    time?: string[];
    temperature_2m?: number[];
    weather_code?: number[];
    precipitation_probability?: number[];
  };
}

/** A wall time of the place ("2025-03-14T09:00") as an instant, by the answer's UTC offset. */
function placeInstant(time: string, offsetSeconds: number): number {
  return Date.parse(`${time}:00Z`) - offsetSeconds * 1000;
}

export async function fetchForecast(place: Pick<WeatherPlace, "label" | "lat" | "lon">, units: Units | string): Promise<Weather> {
  const params = new URLSearchParams({
    latitude: String(place.lat),
    longitude: String(place.lon),
    current: "temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,wind_speed_10m,is_day",
    daily: "weather_code,temperature_2m_max,temperature_2m_min,precipitation_probability_max,sunrise,sunset",
    hourly: "temperature_2m,weather_code,precipitation_probability",
    forecast_days: "7",
    forecast_hours: "24",
    timezone: "auto",
    temperature_unit: temperatureUnit(units),
  });
  const answer = await fetchJson<ForecastAnswer>(`${forecastUrl}?${params}`);
  const offset = answer.utc_offset_seconds ?? 0;
  const current = answer.current;
  // Without current values there is nothing to show; the caller keeps the last forecast.
  if (!current) throw new Error("Resposta inesperada do serviço de meteorologia");
  const daily = answer.daily ?? {};
  const hourly = answer.hourly ?? {};
  return {
    fetchedAt: Date.now(),
    place: place.label,
    current: {
      temp: current.temperature_2m,
      feels: current.apparent_temperature,
      code: current.weather_code,
      isDay: current.is_day === 1,
      wind: current.wind_speed_10m,
      humidity: current.relative_humidity_2m,
    },
    daily: (daily.time ?? []).map((time, i) => ({
      date: time.slice(0, 10),
      code: daily.weather_code?.[i] ?? 0,
      max: daily.temperature_2m_max?.[i] ?? Number.NaN,
      min: daily.temperature_2m_min?.[i] ?? Number.NaN,
      precip: daily.precipitation_probability_max?.[i] ?? 0,
      sunrise: String(daily.sunrise?.[i] ?? ""),
      sunset: String(daily.sunset?.[i] ?? ""),
    })),
    hourly: (hourly.time ?? []).map((time, i) => ({
      time: placeInstant(time, offset),
      temp: hourly.temperature_2m?.[i] ?? Number.NaN,
      code: hourly.weather_code?.[i] ?? 0,
      precip: hourly.precipitation_probability?.[i] ?? 0,
    })),
  };
}

interface ClockAnswer {
  current?: { temperature_2m: number; weather_code: number; is_day: number };
}

function hasCoordinates(clock: Partial<Pick<Clock, "lat" | "lon">>): boolean {
  return typeof clock.lat === "number" && Number.isFinite(clock.lat) && typeof clock.lon === "number" && Number.isFinite(clock.lon);
}

/** The current weather of every clock with coordinates, in one request. */
export async function fetchClockWeather(
  clocks: readonly Pick<Clock, "id" | "lat" | "lon">[],
  units: Units | string,
): Promise<Record<string, ClockWeather>> {
  const placed = clocks.filter(hasCoordinates);
  if (placed.length === 0) return {};
  const params = new URLSearchParams({
    latitude: placed.map((clock) => String(clock.lat)).join(","),
    longitude: placed.map((clock) => String(clock.lon)).join(","),
    current: "temperature_2m,weather_code,is_day",
    temperature_unit: temperatureUnit(units),
  });
  const answer = await fetchJson<ClockAnswer | ClockAnswer[]>(`${forecastUrl}?${params}`);
  const entries = Array.isArray(answer) ? answer : [answer];
  const result: Record<string, ClockWeather> = {};
  placed.forEach((clock, i) => {
    const current = entries[i]?.current;
    if (current) result[clock.id] = { temp: current.temperature_2m, code: current.weather_code, isDay: current.is_day === 1 };
  });
  return result;
}

export interface PlaceResult {
  id?: number;
  name: string;
  latitude: number;
  longitude: number;
  country?: string;
  country_code?: string;
  admin1?: string;
  timezone?: string;
  [key: string]: unknown;
}

/** Places whose name matches; fewer than two characters ask nothing. */
export async function searchPlaces(query: string): Promise<PlaceResult[]> {
  const name = query.trim();
  if (name.length < 2) return [];
  const params = new URLSearchParams({ name, count: "8", language: currentLanguage(), format: "json" });
  const answer = await fetchJson<{ results?: PlaceResult[] }>(`${geocodingUrl}?${params}`);
  return answer?.results ?? [];
}

export type WeatherIcon = "sun" | "moon" | "partly" | "partlyNight" | "cloud" | "fog" | "drizzle" | "rain" | "snow" | "storm";

export interface WeatherInfo {
  icon: WeatherIcon;
  pt: string;
  en: string;
}

/** Icon and texts of a WMO weather code. */
export function weatherInfo(code: number, isDay: boolean = true): WeatherInfo {
  if (code === 0) return { icon: isDay ? "sun" : "moon", pt: "Céu limpo", en: "Clear sky" };
  if (code === 1) return { icon: isDay ? "partly" : "partlyNight", pt: "Pouco nublado", en: "Mainly clear" };
  if (code === 2) return { icon: isDay ? "partly" : "partlyNight", pt: "Parcialmente nublado", en: "Partly cloudy" };
  if (code === 3) return { icon: "cloud", pt: "Nublado", en: "Overcast" };
  if (code === 45 || code === 48) return { icon: "fog", pt: "Nevoeiro", en: "Fog" };
  if (code >= 51 && code <= 57) return { icon: "drizzle", pt: "Chuvisco", en: "Drizzle" };
  // Before the other rain codes: 65 and 82 fall inside their ranges.
  if (code === 65 || code === 82) return { icon: "rain", pt: "Chuva forte", en: "Heavy rain" };
  if ((code >= 61 && code <= 67) || (code >= 80 && code <= 82)) return { icon: "rain", pt: "Chuva", en: "Rain" };
  if ((code >= 71 && code <= 77) || code === 85 || code === 86) return { icon: "snow", pt: "Neve", en: "Snow" };
  if (code >= 95) return { icon: "storm", pt: "Trovoada", en: "Thunderstorm" };
  return { icon: "cloud", pt: "Nublado", en: "Cloudy" };
}

/** The code's text in the current UI language. */
export function weatherText(code: number, isDay: boolean = true): string {
  const info = weatherInfo(code, isDay);
  return currentLanguage() === "pt" ? info.pt : info.en;
}
