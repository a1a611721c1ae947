import { Cloud, CloudDrizzle, CloudFog, CloudLightning, CloudMoon, CloudRain, CloudSnow, CloudSun, type LucideIcon, Moon, Sun } from "lucide-react";
import { weatherInfo, weatherText } from "../adapters/weather";

/** The kinds of weather drawn; any other kind is a plain cloud. */
const glyphs: Readonly<Record<string, LucideIcon>> = {
  sun: Sun,
  moon: Moon,
  partly: CloudSun,
  partlyNight: CloudMoon,
  fog: CloudFog,
  drizzle: CloudDrizzle,
  rain: CloudRain,
  snow: CloudSnow,
  storm: CloudLightning,
};

export interface WeatherGlyphProps {
  kind: string;
  /** The weather text, the icon's accessible name. */
  text: string;
  size?: number;
}

/** One weather kind's icon. */
export function WeatherGlyph({ kind, text, size = 18 }: WeatherGlyphProps) {
  const Glyph = glyphs[kind] ?? Cloud;
  return <Glyph size={size} strokeWidth={1.8} className={`wx wx-${kind}`} role="img" aria-label={text} aria-hidden={false} />;
}

export interface WeatherIconProps {
  code: number;
  isDay?: boolean;
  size?: number;
}

/** The icon of a weather code, named by its text in the current language. */
export function WeatherIcon({ code, isDay = true, size = 18 }: WeatherIconProps) {
  return <WeatherGlyph kind={weatherInfo(code, isDay).icon} text={weatherText(code, isDay)} size={size} />;
}
