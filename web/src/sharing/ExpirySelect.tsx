import { expiryChoices } from "./config";
import { expiryLabel } from "./form";

export function ExpirySelect({ value, onChange }: { value: number; onChange: (hours: number) => void }) {
  return (
    <select name="expiresIn" value={value} onChange={(e) => onChange(Number(e.target.value))}>
      {expiryChoices.map((hours) => (
        <option key={hours} value={hours}>
          {expiryLabel(hours)}
        </option>
      ))}
    </select>
  );
}
