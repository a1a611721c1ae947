import type { CSSProperties } from "react";

/** The style of an element coloured by an event, calendar or project. */
export function colorStyle(color: string, extra?: CSSProperties): CSSProperties {
  return { "--c": color, ...extra } as CSSProperties;
}
