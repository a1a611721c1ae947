// Moving and resizing event blocks with the pointer. A press on a movable
// block becomes a drag once the pointer has travelled more than 5 px; while it
// runs the whole window's pointer moves, releases and Escape are followed.
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type RefObject } from "react";
import { failureText } from "../bridge/host";
import { eventActions } from "../events/eventActions";
import type { Event } from "../model/records";
import { pushToast } from "../store/actions";
import { columnAt, dragStarted, grabOffset, minuteAt, movedTimes, resizedEnd, type Times } from "./gestures";

export type DragMode = "move" | "resize";

export interface BlockDrag {
  event: Event;
  times: Times;
}

/** The click that a release after a drag produces is not a selection. */
function swallowNextClick(): void {
  const stop = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
  };
  window.addEventListener("click", stop, { capture: true, once: true });
  setTimeout(() => window.removeEventListener("click", stop, true), 0);
}

export function useBlockDrag(days: readonly number[], hourHeight: number, columns: RefObject<(HTMLElement | null)[]>) {
  const [drag, setDrag] = useState<BlockDrag | null>(null);
  const stopCurrent = useRef<(() => void) | null>(null);
  useEffect(() => () => stopCurrent.current?.(), []);

  function pointAt(x: number, y: number): { col: number; minute: number } {
    const rects = (columns.current ?? []).filter((el): el is HTMLElement => el !== null).map((el) => el.getBoundingClientRect());
    const col = columnAt(x, rects);
    return { col, minute: minuteAt(y, rects[col]?.top ?? 0, hourHeight) };
  }

  function press(pe: ReactPointerEvent, event: Event, mode: DragMode, dayIndex: number): void {
    if (pe.button !== 0) return;
    pe.stopPropagation();
    stopCurrent.current?.();
    const pressedDay = days[dayIndex]!;
    const offset = mode === "move" ? grabOffset(pointAt(pe.clientX, pe.clientY).minute, event, pressedDay) : 0;
    const x0 = pe.clientX;
    const y0 = pe.clientY;
    let started = false;
    let times: Times = { start: event.start, end: event.end };

    const move = (e: PointerEvent) => {
      if (!started && !dragStarted(e.clientX - x0, e.clientY - y0)) return;
      started = true;
      const { col, minute } = pointAt(e.clientX, e.clientY);
      times = mode === "move" ? movedTimes(event, days[col]!, minute, offset) : { start: event.start, end: resizedEnd(event, pressedDay, minute) };
      setDrag({ event, times });
    };
    const stop = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", stop);
      window.removeEventListener("keydown", key);
      stopCurrent.current = null;
      setDrag(null);
    };
    const up = () => {
      stop();
      if (!started) return;
      swallowNextClick();
      eventActions.moveEvent(event, times.start, times.end).catch((failure) => pushToast(failureText(failure), "error"));
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === "Escape") stop();
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", stop);
    window.addEventListener("keydown", key);
    stopCurrent.current = stop;
  }

  return { drag, press };
}
