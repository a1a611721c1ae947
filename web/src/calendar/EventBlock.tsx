import { Video } from "lucide-react";
import { memo, type CSSProperties, type PointerEvent as ReactPointerEvent } from "react";
import { formatTime, formatTimeRange } from "../i18n/format";
import { translate } from "../i18n/translate";
import type { Event } from "../model/records";
import { colorStyle } from "../ui/cssVars";
import { blockBox, blockClasses, hasResizeStrip, locationLine, sameBlockItem, timePhase, titleLines } from "./blocks";
import type { LayoutItem } from "./layout";
import type { DragMode } from "./useBlockDrag";

export interface EventBlockProps {
  item: LayoutItem;
  color: string;
  hourHeight: number;
  now: number;
  selected: boolean;
  dragging: boolean;
  movable: boolean;
  onPress: (e: ReactPointerEvent, event: Event, mode: DragMode) => void;
  onSelect: (event: Event) => void;
}

function Block({ item, color, hourHeight, now, selected, dragging, movable, onPress, onSelect }: EventBlockProps) {
  const { event } = item;
  const box = blockBox(item, hourHeight);
  const title = event.title || translate("ev.untitled");
  const range = formatTimeRange(event.start, event.end);
  const location = box.roomForLocation ? locationLine(event) : undefined;
  const tooltip = [title, range, event.location].filter(Boolean).join("\n");
  const video = event.meetingUrl ? <Video size={12} aria-hidden="true" /> : null;
  return (
    <div
      role="button"
      tabIndex={0}
      data-event-id={event.id}
      className={blockClasses(event, { now, short: box.short, selected, dragging, movable }).join(" ")}
      title={tooltip}
      style={colorStyle(color, {
        ...({ "--lines": box.short ? 1 : titleLines(box, location !== undefined) } as CSSProperties),
        top: box.top,
        height: box.height,
        left: `calc(${box.left * 100}% + 2px)`,
        width: `calc(${box.width * 100}% - 5px)`,
        zIndex: box.zIndex,
      })}
      onPointerDown={(e) => (movable ? onPress(e, event, "move") : e.stopPropagation())}
      onClick={() => onSelect(event)}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget || (e.key !== "Enter" && e.key !== " ")) return;
        e.preventDefault();
        onSelect(event);
      }}
    >
      {box.short ? (
        // One line: the time wraps out of sight before the title gives up any width.
        <div className="ev-line">
          <span className="ev-title">
            {video}
            {title}
          </span>
          <span className="ev-time">{formatTime(event.start)}</span>
        </div>
      ) : (
        <>
          <div className="ev-title">
            {video}
            {title}
          </div>
          <div className="ev-time">{range}</div>
          {location && <div className="ev-loc">{location}</div>}
        </>
      )}
      {hasResizeStrip(item, movable) && <div className="ev-resize" onPointerDown={(e) => onPress(e, event, "resize")} />}
    </div>
  );
}

/**
 * A block redraws only when what it shows changes: a new layout of the same
 * event in the same place, or a clock tick that leaves it as past or current
 * as it was, keeps the mounted block as it is.
 */
export const EventBlock = memo(Block, (a, b) =>
  sameBlockItem(a.item, b.item) &&
  a.color === b.color &&
  a.hourHeight === b.hourHeight &&
  a.selected === b.selected &&
  a.dragging === b.dragging &&
  a.movable === b.movable &&
  a.onPress === b.onPress &&
  a.onSelect === b.onSelect &&
  timePhase(a.item.event, a.now) === timePhase(b.item.event, b.now),
);
