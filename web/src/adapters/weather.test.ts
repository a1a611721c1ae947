import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeHost, loadBridge } from "../bridge/fakeHost.fixture";
import { weatherInfo } from "./weather";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** The weather module over a fake host that answers every request with `body`. */
async function setup(body: unknown, status = 200, language = "pt") {
  const host = fakeHost();
  host.answer("http_fetch", () => ({ status, body: JSON.stringify(body), contentType: "application/json" }));
  await loadBridge(host);
  const translate = await import("../i18n/translate");
  translate.setLanguage(language);
  const weather = await import("./weather");
  const requests = () =>
    host.calls.map((call) => {
      const url = new URL((call.args!.req as { url: string }).url);
      return { base: `${url.origin}${url.pathname}`, params: Object.fromEntries(url.searchParams) };
    });
  return { weather, requests, host };
}

const forecast = {
  utc_offset_seconds: 19800,
  current: { temperature_2m: 31.2, apparent_temperature: 35, relative_humidity_2m: 60, weather_code: 2, wind_speed_10m: 9.5, is_day: 0 },
  daily: {
    time: ["2025-03-14", "2025-03-15"],
    weather_code: [61, 95],
    temperature_2m_max: [33, 34],
    temperature_2m_min: [22, 23],
    precipitation_probability_max: [40, 80],
    sunrise: ["2025-03-14T06:31", "2025-03-15T06:30"],
    sunset: ["2025-03-14T18:29", "2025-03-15T18:30"],
  },
  hourly: {
    time: ["2025-03-14T09:00", "2025-03-14T10:00"],
    temperature_2m: [28, 29.5],
    weather_code: [1, 3],
    precipitation_probability: [5, 10],
  },
};

describe("fetchForecast", () => {
  it("asks with the exact parameters and maps the answer, hours as instants by the place's offset", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(Date.UTC(2025, 2, 14, 4));
    const { weather, requests } = await setup(forecast);
    const result = await weather.fetchForecast({ label: "Mumbai", lat: 19.076, lon: 72.8777 }, "f");
    expect(requests()).toEqual([
      {
        base: "https://api.open-meteo.com/v1/forecast",
        params: {
          latitude: "19.076",
          longitude: "72.8777",
          current: "temperature_2m,apparent_temperature,relative_humidity_2m,weather_code,wind_speed_10m,is_day",
          daily: "weather_code,temperature_2m_max,temperature_2m_min,precipitation_probability_max,sunrise,sunset",
          hourly: "temperature_2m,weather_code,precipitation_probability",
          forecast_days: "7",
          forecast_hours: "24",
          timezone: "auto",
          temperature_unit: "fahrenheit",
        },
      },
    ]);
    expect(result).toEqual({
      fetchedAt: Date.UTC(2025, 2, 14, 4),
      place: "Mumbai",
      current: { temp: 31.2, feels: 35, code: 2, isDay: false, wind: 9.5, humidity: 60 },
      daily: [
        { date: "2025-03-14", code: 61, max: 33, min: 22, precip: 40, sunrise: "2025-03-14T06:31", sunset: "2025-03-14T18:29" },
        { date: "2025-03-15", code: 95, max: 34, min: 23, precip: 80, sunrise: "2025-03-15T06:30", sunset: "2025-03-15T18:30" },
      ],
      hourly: [
        { time: Date.UTC(2025, 2, 14, 3, 30), temp: 28, code: 1, precip: 5 },
        { time: Date.UTC(2025, 2, 14, 4, 30), temp: 29.5, code: 3, precip: 10 },
      ],
    });
  });

  it("asks in Celsius otherwise and fails with the status of an error answer", async () => {
    const { weather, requests } = await setup(forecast);
    await weather.fetchForecast({ label: "Lisboa", lat: 38.7, lon: -9.1 }, "c");
    expect(requests()[0]!.params.temperature_unit).toBe("celsius");
    const failing = await setup({}, 429);
    await expect(failing.weather.fetchForecast({ label: "Lisboa", lat: 38.7, lon: -9.1 }, "c")).rejects.toThrow("HTTP 429");
  });
});

describe("fetchClockWeather", () => {
  const clocks = [
    { id: "c1", label: "Lisboa", tz: "Europe/Lisbon", lat: 38.72, lon: -9.14 },
    { id: "c2", label: "Sem sítio", tz: "UTC", lat: Number.NaN, lon: 0 },
    { id: "c3", label: "Tóquio", tz: "Asia/Tokyo", lat: 35.68, lon: 139.69 },
  ];

  it("asks once for every clock with coordinates and maps the list in the same order", async () => {
    const answer = [{ current: { temperature_2m: 18, weather_code: 3, is_day: 1 } }, { latitude: 35.68 }];
    const { weather, requests } = await setup(answer);
    expect(await weather.fetchClockWeather(clocks, "c")).toEqual({ c1: { temp: 18, code: 3, isDay: true } });
    expect(requests()).toEqual([
      {
        base: "https://api.open-meteo.com/v1/forecast",
        params: { latitude: "38.72,35.68", longitude: "-9.14,139.69", current: "temperature_2m,weather_code,is_day", temperature_unit: "celsius" },
      },
    ]);
  });

  it("reads the single object of one place, and asks nothing without coordinates", async () => {
    const { weather, requests } = await setup({ current: { temperature_2m: 64, weather_code: 0, is_day: 0 } });
    expect(await weather.fetchClockWeather([clocks[2]!], "f")).toEqual({ c3: { temp: 64, code: 0, isDay: false } });
    expect(await weather.fetchClockWeather([clocks[1]!], "f")).toEqual({});
    expect(requests()).toHaveLength(1);
  });
});

describe("searchPlaces", () => {
  it.each([[""], ["a"], ["  b  "]])("sends nothing for %j", async (query) => {
    const { weather, requests } = await setup({ results: [{ name: "x" }] });
    expect(await weather.searchPlaces(query)).toEqual([]);
    expect(requests()).toEqual([]);
  });

  it("asks with the trimmed name in the UI language and answers the results, empty when absent", async () => {
    const results = [{ name: "Porto", latitude: 41.15, longitude: -8.61, country: "Portugal", timezone: "Europe/Lisbon" }];
    const { weather, requests } = await setup({ results }, 200, "en");
    expect(await weather.searchPlaces(" Porto ")).toEqual(results);
    expect(requests()).toEqual([
      { base: "https://geocoding-api.open-meteo.com/v1/search", params: { name: "Porto", count: "8", language: "en", format: "json" } },
    ]);
    const none = await setup({ generationtime_ms: 0.2 });
    expect(await none.weather.searchPlaces("Xyzzy")).toEqual([]);
  });
});

describe("weatherInfo", () => {
  it.each([
    [0, true, "sun", "Céu limpo", "Clear sky"],
    [0, false, "moon", "Céu limpo", "Clear sky"],
    [1, true, "partly", "Pouco nublado", "Mainly clear"],
    [2, false, "partlyNight", "Parcialmente nublado", "Partly cloudy"],
    [3, false, "cloud", "Nublado", "Overcast"],
    [45, true, "fog", "Nevoeiro", "Fog"],
    [48, true, "fog", "Nevoeiro", "Fog"],
    [51, true, "drizzle", "Chuvisco", "Drizzle"],
    [57, true, "drizzle", "Chuvisco", "Drizzle"],
    [61, true, "rain", "Chuva", "Rain"],
    [65, true, "rain", "Chuva forte", "Heavy rain"],
    [67, true, "rain", "Chuva", "Rain"],
    [80, true, "rain", "Chuva", "Rain"],
    [82, true, "rain", "Chuva forte", "Heavy rain"],
    [71, true, "snow", "Neve", "Snow"],
    [77, true, "snow", "Neve", "Snow"],
    [85, true, "snow", "Neve", "Snow"],
    [86, true, "snow", "Neve", "Snow"],
    [95, true, "storm", "Trovoada", "Thunderstorm"],
    [99, true, "storm", "Trovoada", "Thunderstorm"],
    [4, true, "cloud", "Nublado", "Cloudy"],
    [60, true, "cloud", "Nublado", "Cloudy"],
    [83, true, "cloud", "Nublado", "Cloudy"],
  ])("code %i (day %s)", (code, isDay, icon, pt, en) => {
    expect(weatherInfo(code, isDay)).toEqual({ icon, pt, en });
  });

  it("is day by default, and weatherText follows the UI language", async () => {
    const { weather } = await setup({});
    expect(weather.weatherInfo(0).icon).toBe("sun");
    expect(weather.weatherText(65, true)).toBe("Chuva forte");
    const translate = await import("../i18n/translate");
    translate.setLanguage("en");
    expect(weather.weatherText(65, true)).toBe("Heavy rain");
    expect(weather.weatherText(0, false)).toBe("Clear sky");
  });
});
