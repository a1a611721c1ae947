// A save by double click closes the editor after the first click; the second
// would land on whatever lies under the dialog (on empty time it opens a new
// editor). For a short while the presses at the same spot are swallowed.

const events = ["pointerdown", "mousedown", "pointerup", "mouseup", "click", "dblclick"] as const;
export const shieldMs = 500;
const slopPx = 6;

export function shieldRepeatClick(x: number, y: number, target: Window = window, ms: number = shieldMs): void {
  const swallow = (event: Event) => {
    const { clientX, clientY } = event as MouseEvent;
    if (Math.abs(clientX - x) > slopPx || Math.abs(clientY - y) > slopPx) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    if (event.type === "dblclick") stop();
  };
  const stop = () => {
    clearTimeout(timer);
    for (const type of events) target.removeEventListener(type, swallow, true);
  };
  for (const type of events) target.addEventListener(type, swallow, true);
  const timer = setTimeout(stop, ms);
}
