import { Bookmark as BookmarkIcon, CornerDownLeft, Search, Video } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { formatDate, formatTime } from "../i18n/format";
import { translate } from "../i18n/translate";
import { eventColor } from "../model/events";
import { useVisibleEvents } from "../model/useEvents";
import { useClientStore } from "../store/useClientStore";
import { colorStyle } from "../ui/cssVars";
import { useDialogFocus } from "../ui/useDialogFocus";
import { useOverlay } from "../ui/useOverlay";
import { closePalette, openFoundBookmark, openFoundEvent, paletteCommands } from "./commands";
import { bookmarkHint, bookmarkLabel, paletteSearch } from "./search";
import "./palette.css";

interface Item {
  key: string;
  label: string;
  hint?: string;
  color?: string;
  video?: boolean;
  icon?: ReactNode;
  run: () => void;
}

interface Section {
  heading: string;
  items: Item[];
}

const eventHint: Intl.DateTimeFormatOptions = { weekday: "short", day: "numeric", month: "short", year: "numeric" };

export function CommandPalette() {
  const settings = useClientStore((s) => s.settings);
  const bookmarks = useClientStore((s) => s.bookmarks);
  const visible = useVisibleEvents();
  const [text, setText] = useState("");
  const [active, setActive] = useState(0);
  const frame = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  useOverlay(closePalette);
  useDialogFocus(frame);

  // Labels follow the language, which lives in the settings.
  const commands = useMemo(() => paletteCommands(), [settings.language]);
  const sections = useMemo((): Section[] => {
    const found = paletteSearch(text, visible, bookmarks, commands, Date.now());
    const all: Section[] = [
      {
        heading: translate("search.events"),
        items: found.events.map((event) => ({
          key: `e:${event.id}`,
          label: event.title || translate("ev.untitled"),
          hint: event.allDay ? formatDate(event.start, eventHint) : `${formatDate(event.start, eventHint)} ${formatTime(event.start)}`,
          color: eventColor(event, settings),
          video: Boolean(event.meetingUrl),
          run: () => openFoundEvent(event),
        })),
      },
      {
        heading: translate("nav.bookmarks"),
        items: found.bookmarks.map((bookmark) => ({
          key: `b:${bookmark.id}`,
          label: bookmarkLabel(bookmark),
          hint: bookmarkHint(bookmark.url),
          icon: <BookmarkIcon size={14} />,
          run: () => openFoundBookmark(bookmark),
        })),
      },
      {
        heading: translate("search.commands"),
        items: found.commands.map((command) => ({ key: `c:${command.id}`, label: command.label, hint: command.hint, run: command.run })),
      },
    ];
    return all.filter((section) => section.items.length > 0);
  }, [text, visible, bookmarks, commands, settings]);
  const items = sections.flatMap((section) => section.items);

  useEffect(() => {
    list.current?.querySelector(".palette-item.is-active")?.scrollIntoView({ block: "nearest" });
  }, [active, text]);

  function run(item: Item | undefined): void {
    if (!item) return;
    closePalette();
    item.run();
  }

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>): void {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setActive((index) => Math.max(0, Math.min(items.length - 1, index + step)));
    } else if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      run(items[active]);
    }
  }

  let index = -1;
  return (
    <div
      className="modal-backdrop palette-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) closePalette();
      }}
    >
      <div ref={frame} className="modal palette cmd-palette" role="dialog" aria-modal="true" aria-label={translate("title.search")}>
        <div className="palette-input-row">
          <Search size={17} />
          <input
            className="palette-input"
            type="text"
            autoFocus
            value={text}
            placeholder={translate("search.ph")}
            aria-label={translate("title.search")}
            onChange={(event) => {
              setText(event.target.value);
              setActive(0);
            }}
            onKeyDown={onKeyDown}
          />
          <span className="kbd">Esc</span>
        </div>
        <div ref={list} className="palette-results" role="listbox">
          {items.length === 0 ? (
            <p className="palette-none help">{`${translate("search.none")} "${text.trim()}".`}</p>
          ) : (
            sections.map((section) => (
              <div key={section.heading} className="palette-section">
                <div className="palette-heading">{section.heading}</div>
                {section.items.map((item) => {
                  const at = ++index;
                  return (
                    <button
                      key={item.key}
                      type="button"
                      role="option"
                      aria-selected={at === active}
                      className={at === active ? "palette-item is-active" : "palette-item"}
                      onMouseMove={() => setActive(at)}
                      onClick={() => run(item)}
                    >
                      {item.color ? <span className="dot" style={colorStyle(item.color)} /> : item.icon}
                      <span className="palette-label">{item.label}</span>
                      {item.video && <Video size={13} className="muted" />}
                      {item.hint && <span className="palette-hint">{item.hint}</span>}
                      {at === active && <CornerDownLeft size={13} className="muted" />}
                    </button>
                  );
                })}
              </div>
            ))
          )}
        </div>
      </div>
    </div>
  );
}
