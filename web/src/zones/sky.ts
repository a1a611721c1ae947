// Sky colours that paint a clock by the hour of its zone.
import { mixColors } from "../model/colors";

type Stop = readonly [hour: number, color: string];

export const skyColors: { readonly light: readonly Stop[]; readonly dark: readonly Stop[] } = {
  light: [
    [0, "#27325A"], [4.5, "#2D3963"], [6, "#7D74A3"], [7, "#F0C4AE"], [8.5, "#DDEBF5"], [11, "#BEDCF4"],
    [13.5, "#A6CFF0"], [16, "#C8DEEF"], [17.6, "#F3D7A6"], [18.8, "#E8B48C"], [19.8, "#A988AE"], [21, "#3B4576"],
    [24, "#27325A"],
  ],
  dark: [
    [0, "#121A33"], [4.5, "#161F3B"], [6, "#352F57"], [7, "#5E4553"], [8.5, "#23476A"], [11, "#1F5079"],
    [13.5, "#1D5884"], [16, "#24506F"], [17.6, "#5E4A2C"], [18.8, "#5A3A33"], [19.8, "#46324E"], [21, "#1B2345"],
    [24, "#121A33"],
  ],
};

/** Sky colour of a fractional hour of the day, in lower-case hexadecimal. */
export function skyColor(hour: number, dark: boolean): string {
  const stops = dark ? skyColors.dark : skyColors.light;
  const h = ((hour % 24) + 24) % 24;
  for (let i = 0; i + 1 < stops.length; i++) {
    const [t0, c0] = stops[i];
    const [t1, c1] = stops[i + 1];
    if (t0 <= h && h <= t1) return mixColors(c0, c1, (h - t0) / (t1 - t0));
  }
  return stops[0][1];
}

/** A style-sheet background for a clock at the hour. */
export function skyGradient(hour: number, dark: boolean, spread = 1.5): string {
  return `linear-gradient(90deg, ${skyColor(hour - spread, dark)} 0%, ${skyColor(hour, dark)} 50%, ${skyColor(hour + spread, dark)} 100%)`;
}
