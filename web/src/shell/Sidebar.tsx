import { translate } from "../i18n/translate";
import { setPage } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { CalendarList } from "./CalendarList";
import { MiniCalendar } from "./MiniCalendar";
import { pageEntries, type PageEntry } from "./pages";
import { ProjectFilter } from "./ProjectFilter";

function NavItem({ entry, current }: { entry: PageEntry; current: boolean }) {
  const Icon = entry.icon;
  return (
    <button type="button" className={current ? "nav-item is-current" : "nav-item"} aria-current={current ? "page" : undefined} onClick={() => setPage(entry.id)}>
      <Icon size={16} />
      <span>{translate(entry.label)}</span>
    </button>
  );
}

export function Sidebar() {
  const page = useClientStore((s) => s.page);
  const foot = pageEntries.filter((entry) => entry.foot);
  return (
    <aside className="sidebar">
      <nav className="nav">
        {pageEntries
          .filter((entry) => !entry.foot)
          .map((entry) => (
            <NavItem key={entry.id} entry={entry} current={entry.id === page} />
          ))}
      </nav>
      <MiniCalendar />
      <CalendarList />
      <ProjectFilter />
      {foot.length > 0 && (
        <div className="sidebar-foot">
          {foot.map((entry) => (
            <NavItem key={entry.id} entry={entry} current={entry.id === page} />
          ))}
        </div>
      )}
    </aside>
  );
}
