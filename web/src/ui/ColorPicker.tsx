import { palette } from "../model/colors";
import { sameColor } from "./colorMatch";
import { colorStyle } from "./cssVars";

export interface ColorPickerProps {
  value: string;
  onChange: (color: string) => void;
}

export function ColorPicker({ value, onChange }: ColorPickerProps) {
  return (
    <div className="color-picker">
      {palette.map((color) => (
        <button
          key={color}
          type="button"
          className={sameColor(color, value) ? "swatch is-on" : "swatch"}
          style={colorStyle(color)}
          aria-label={color}
          aria-pressed={sameColor(color, value)}
          onClick={() => onChange(color)}
        />
      ))}
      <span className="swatch-custom">
        <input type="color" aria-label="custom" value={value} onChange={(event) => onChange(event.target.value)} />
      </span>
    </div>
  );
}
