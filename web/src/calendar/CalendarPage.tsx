import { CalendarPlus, ChevronLeft, ChevronRight, Funnel, Sparkles, X } from "lucide-react";
import { useMemo } from "react";
import { translate } from "../i18n/translate";
import { openQuickAdd } from "../quickadd/actions";
import { EventDetails } from "../details/EventDetails";
import { useFilteredEvents, useVisibleEvents } from "../model/useEvents";
import { setCursor, setView } from "../store/actions";
import { clientStore } from "../store/clientStore";
import type { ViewId } from "../store/settings";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { colorStyle } from "../ui/cssVars";
import { IconButton } from "../ui/IconButton";
import { Segmented } from "../ui/Segmented";
import { clearProjectFilter, newEventDraft, openEditor, stepCursor } from "./actions";
import { AgendaView } from "./AgendaView";
import { MonthView } from "./MonthView";
import { TimeGrid } from "./TimeGrid";
import { calendarTitle, gridView, isGridView, viewDays, viewOrder, weekBadgeNumber } from "./views";
import { YearView } from "./YearView";

function Toolbar({ view, days }: { view: ViewId; days: readonly number[] }) {
  const cursor = useClientStore((s) => s.cursor);
  const weekStartsOn = useClientStore((s) => s.settings.weekStartsOn);
  const showWeekNumbers = useClientStore((s) => s.settings.showWeekNumbers);
  return (
    <div className="cal-toolbar">
      <Button label={translate("view.today")} onClick={() => setCursor(Date.now())} />
      <IconButton label={translate("view.prev")} onClick={() => stepCursor(-1)}>
        <ChevronLeft size={17} />
      </IconButton>
      <IconButton label={translate("view.next")} onClick={() => stepCursor(1)}>
        <ChevronRight size={17} />
      </IconButton>
      <h2 className="cal-title">{calendarTitle(view, cursor, weekStartsOn)}</h2>
      {showWeekNumbers && isGridView(view) && <span className="week-badge">{translate("view.weekShort", { n: weekBadgeNumber(days) })}</span>}
      {/* The view switch and the new-event button: beside the heading, or on a row of their own below it. */}
      <div className="cal-actions">
        <Segmented<ViewId>
          value={view}
          options={viewOrder.map((id) => ({ value: id, label: translate(`view.${id}`) }))}
          onChange={setView}
        />
        <div className="split-btn">
          <Button
            variant="primary"
            className="cal-new"
            icon={<CalendarPlus size={15} />}
            label={translate("view.new")}
            aria-label={translate("view.new")}
            title={translate("view.new")}
            onClick={() => openEditor(newEventDraft())}
          />
          <Button
            variant="primary"
            icon={<Sparkles size={15} />}
            aria-label={translate("quick.title")}
            title={`${translate("quick.title")} (Q)`}
            onClick={openQuickAdd}
          />
        </div>
      </div>
    </div>
  );
}

function FilterBar() {
  const filter = useClientStore((s) => s.projectFilter);
  const projects = useClientStore((s) => s.settings.projects);
  if (filter === null) return null;
  const project = projects.find((p) => p.id === filter);
  return (
    <div className="filter-bar" style={colorStyle(project?.color ?? "var(--muted)")}>
      <Funnel size={14} />
      <span>
        {translate("filter.showing")} <b>{project ? project.name : translate("ev.noProject")}</b>
        {project?.client ? ` (${project.client})` : null}
      </span>
      <button type="button" className="link-btn filter-clear" onClick={clearProjectFilter}>
        <X size={12} />
        {translate("filter.clear")}
      </button>
    </div>
  );
}

/** The first-run invitation, until a calendar of another kind is added or it is dismissed. */
function WelcomeCard() {
  const show = useClientStore(
    (s) => !s.onboardingDismissed && s.settings.sources.every((source) => source.kind === "local" || source.kind === "holidays"),
  );
  if (!show) return null;
  return (
    <div className="welcome">
      <div className="welcome-text">
        <div className="welcome-title">{translate("empty.title")}</div>
        <div className="welcome-body">{translate("empty.body")}</div>
      </div>
      <div className="welcome-actions">
        <Button variant="primary" label={translate("empty.action")} onClick={() => clientStore.setState({ addOpen: true })} />
        <Button variant="ghost" label={translate("empty.dismiss")} onClick={() => clientStore.setState({ onboardingDismissed: true })} />
      </div>
    </div>
  );
}

export function CalendarPage() {
  const storedView = useClientStore((s) => s.settings.view);
  const cursor = useClientStore((s) => s.cursor);
  const weekStartsOn = useClientStore((s) => s.settings.weekStartsOn);
  const events = useFilteredEvents();
  const visible = useVisibleEvents();
  const selectedId = useClientStore((s) => s.selectedId);
  // The panel shows any visible event, also one the project filter hides.
  const selected = useMemo(() => (selectedId === null ? undefined : visible.find((e) => e.id === selectedId)), [visible, selectedId]);
  const view = gridView(storedView);
  const days = useMemo(() => viewDays(view, cursor, weekStartsOn), [view, cursor, weekStartsOn]);
  return (
    <div className="cal-page">
      <Toolbar view={storedView} days={days} />
      <FilterBar />
      <WelcomeCard />
      <div className="cal-body">
        {storedView === "month" ? (
          <MonthView cursor={cursor} events={events} />
        ) : storedView === "agenda" ? (
          <AgendaView cursor={cursor} events={events} />
        ) : storedView === "year" ? (
          <YearView cursor={cursor} events={events} />
        ) : (
          <TimeGrid days={days} events={events} />
        )}
        {selected && <EventDetails event={selected} />}
      </div>
    </div>
  );
}
