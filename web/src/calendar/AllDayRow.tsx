import { useState } from "react";
import { nextDayStart } from "../i18n/dates";
import { formatTime } from "../i18n/format";
import { translate } from "../i18n/translate";
import { eventColor } from "../model/events";
import { selectEvent } from "../store/actions";
import type { Settings } from "../store/settings";
import { colorStyle } from "../ui/cssVars";
import { newEventDraft, openEditor } from "./actions";
import type { LaneItem } from "./layout";

export const laneHeight = 22;
export const collapsedLanes = 3;
// The chip of hidden items (the style sheet's `.more-chip`) sits below the third lane; the collapsed row grows to hold it.
const moreChipTop = 65;
const moreChipHeight = 16;

export interface AllDayRowProps {
  days: readonly number[];
  lanes: LaneItem[];
  laneCount: number;
  settings: Settings;
  now: number;
  selectedId: string | null;
}

export function AllDayRow({ days, lanes, laneCount, settings, now, selectedId }: AllDayRowProps) {
  const [expanded, setExpanded] = useState(false);
  const limit = expanded ? laneCount : Math.min(laneCount, collapsedLanes);
  const shown = lanes.filter((item) => item.lane < limit);
  const toggle = () => setExpanded(!expanded);
  const count = days.length;
  const hiddenPerDay = days.map((_, i) =>
    expanded ? 0 : lanes.filter((item) => item.lane >= collapsedLanes && item.startCol <= i && i < item.endCol).length,
  );
  const lanesHeight = Math.max(limit, 1) * laneHeight + 6;
  const height = hiddenPerDay.some((n) => n > 0) ? Math.max(lanesHeight, moreChipTop + moreChipHeight + 3) : lanesHeight;

  return (
    <div className="tg-allday">
      <div className="tg-allday-label">
        {laneCount <= collapsedLanes ? (
          translate("view.allDay")
        ) : (
          <button type="button" className="link-btn" aria-expanded={expanded} onClick={toggle}>
            {expanded ? "−" : `+${laneCount - collapsedLanes}`}
          </button>
        )}
      </div>
      <div className="tg-lanes" style={{ height }}>
        {days.map((day, i) => {
          const hidden = hiddenPerDay[i]!;
          return (
            <div key={day} className="tg-allday-cell" onDoubleClick={() => openEditor(newEventDraft(day, nextDayStart(day), true))}>
              {hidden > 0 && (
                <button type="button" className="more-chip" onClick={() => setExpanded(true)}>
                  {translate("view.more", { n: hidden })}
                </button>
              )}
            </div>
          );
        })}
        {shown.map((item) => {
          const { event } = item;
          const title = event.title || translate("ev.untitled");
          const classes = ["lane-bar"];
          if (event.id === selectedId) classes.push("is-selected");
          if (event.kind === "holiday") classes.push("is-holiday");
          if (event.end < now) classes.push("is-past");
          if (item.continuesBefore) classes.push("cont-l");
          if (item.continuesAfter) classes.push("cont-r");
          return (
            <button
              key={event.id}
              type="button"
              className={classes.join(" ")}
              data-event-id={event.id}
              title={title}
              style={colorStyle(eventColor(event, settings), {
                left: `calc(${(item.startCol / count) * 100}% + 2px)`,
                width: `calc(${((item.endCol - item.startCol) / count) * 100}% - 4px)`,
                top: item.lane * laneHeight + 3,
              })}
              onClick={() => selectEvent(event.id)}
            >
              {!event.allDay && <span className="bar-time">{formatTime(event.start)}</span>}
              <span className="bar-title">{title}</span>
            </button>
          );
        })}
      </div>
    </div>
  );
}
