import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent, type Ref } from "react";
import { dateKey, minutesOfDay } from "../i18n/dates";
import { formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import { eventActions } from "../events/eventActions";
import { eventColor } from "../model/events";
import type { Event } from "../model/records";
import { selectEvent } from "../store/actions";
import type { Settings } from "../store/settings";
import { colorStyle } from "../ui/cssVars";
import { newEventDraft, openEditor } from "./actions";
import { EventBlock } from "./EventBlock";
import { clampMinute, clickDraftTimes, creationGhost, ghostDraftTimes, minuteAt, previewHeightPx, type PreviewPart } from "./gestures";
import type { LayoutItem } from "./layout";
import type { BlockDrag, DragMode } from "./useBlockDrag";

export interface DayColumnProps {
  day: number;
  items: LayoutItem[];
  settings: Settings;
  now: number;
  isToday: boolean;
  selectedId: string | null;
  drag: BlockDrag | null;
  previews: PreviewPart[];
  columnRef: Ref<HTMLDivElement>;
  /** The column's place among the shown days, handed back with each press. */
  dayIndex: number;
  onPress: (e: ReactPointerEvent, event: Event, mode: DragMode, dayIndex: number) => void;
}

const selectBlock = (event: Event) => selectEvent(event.id);

interface Ghost {
  startMinute: number;
  endMinute: number;
}

const hours = Array.from({ length: 23 }, (_, i) => i + 1);

export function DayColumn({ day, items, settings, now, isToday, selectedId, drag, previews, columnRef, dayIndex, onPress }: DayColumnProps) {
  // Stable while the column keeps its place, so unchanged blocks need not redraw.
  const pressBlock = useCallback((e: ReactPointerEvent, event: Event, mode: DragMode) => onPress(e, event, mode, dayIndex), [onPress, dayIndex]);
  const hourHeight = settings.hourHeight;
  const px = (minutes: number) => (minutes / 60) * hourHeight;
  const gesture = useRef<{ press: number; ghost: Ghost | null } | null>(null);
  const [ghost, setGhost] = useState<Ghost | null>(null);
  // While a press is held the window's Escape cancels it: the ghost goes and the release opens nothing.
  const stopListening = useRef<(() => void) | null>(null);
  useEffect(() => () => stopListening.current?.(), []);
  // The column is kept when the shown days change; a press held across that change ends.
  useEffect(() => () => {
    gesture.current = null;
    setGhost(null);
    stopListening.current?.();
  }, [day]);
  const endGesture = () => {
    gesture.current = null;
    setGhost(null);
    stopListening.current?.();
  };
  const workDay = settings.workDays.includes(new Date(day).getDay());

  const minuteOf = (e: ReactPointerEvent) => minuteAt(e.clientY, e.currentTarget.getBoundingClientRect().top, hourHeight);

  return (
    <div
      ref={columnRef}
      className="tg-col"
      data-date={dateKey(day)}
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.currentTarget.setPointerCapture?.(e.pointerId);
        gesture.current = { press: clampMinute(minuteOf(e)), ghost: null };
        stopListening.current?.();
        const onKey = (key: KeyboardEvent) => {
          if (key.key === "Escape") endGesture();
        };
        window.addEventListener("keydown", onKey);
        stopListening.current = () => {
          window.removeEventListener("keydown", onKey);
          stopListening.current = null;
        };
      }}
      onPointerMove={(e) => {
        if (!gesture.current) return;
        const next = creationGhost(gesture.current.press, minuteOf(e));
        gesture.current.ghost = next;
        setGhost(next);
      }}
      onPointerUp={() => {
        const current = gesture.current;
        if (!current) return;
        endGesture();
        const times = current.ghost ? ghostDraftTimes(day, current.ghost) : clickDraftTimes(day, current.press);
        openEditor(newEventDraft(times.start, times.end));
      }}
      onPointerCancel={endGesture}
    >
      {workDay && <div className="tg-work" style={{ top: px(settings.workStart), height: px(settings.workEnd - settings.workStart) }} />}
      {hours.map((h) => (
        <div key={h} className="tg-line" style={{ top: px(h * 60) }} />
      ))}
      {/* Keyed by the day: paging removes and adds the day's blocks as one piece, not one by one. */}
      <div key={day} className="tg-blocks">
        {items.map((item) => (
          <EventBlock
            key={item.event.id}
            item={item}
            color={eventColor(item.event, settings)}
            hourHeight={hourHeight}
            now={now}
            selected={item.event.id === selectedId}
            dragging={drag?.event.id === item.event.id}
            movable={eventActions.canMoveEvent(item.event)}
            onPress={pressBlock}
            onSelect={selectBlock}
          />
        ))}
      </div>
      {drag &&
        previews.map((part) => (
          <div
            key={part.start}
            className="drag-preview"
            style={colorStyle(eventColor(drag.event, settings), { top: px(part.top), height: previewHeightPx(part.minutes, hourHeight) })}
          >
            <div className="ev-title">{drag.event.title || translate("ev.untitled")}</div>
            <div className="ev-time">{formatTimeRange(part.start, part.end)}</div>
          </div>
        ))}
      {ghost && (
        <div className="create-ghost" style={{ top: px(ghost.startMinute), height: px(ghost.endMinute - ghost.startMinute) }}>
          {formatTimeRange(ghostDraftTimes(day, ghost).start, ghostDraftTimes(day, ghost).end)}
        </div>
      )}
      {isToday && <div className="now-line" style={{ top: px(minutesOfDay(now)) }} />}
    </div>
  );
}
