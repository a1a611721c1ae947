import { translate } from "../i18n/translate";
import { chooseProjectFilter, clearProjectFilter } from "../calendar/actions";
import { useClientStore } from "../store/useClientStore";
import { colorStyle } from "../ui/cssVars";
import { activeProjects } from "./sidebarRows";

export function ProjectFilter() {
  const projects = useClientStore((s) => s.settings.projects);
  const filter = useClientStore((s) => s.projectFilter);
  const shown = activeProjects(projects);
  if (shown.length === 0) return null;
  return (
    <section className={filter !== null ? "proj-filter filtering" : "proj-filter"}>
      <div className="side-head">
        <span>{translate("nav.projects")}</span>
        {filter !== null && (
          <button type="button" className="link-btn small" onClick={clearProjectFilter}>
            {translate("filter.all")}
          </button>
        )}
      </div>
      <div role="radiogroup" aria-label={translate("filter.label")}>
        {shown.map((project) => (
          <button
            key={project.id}
            type="button"
            role="radio"
            aria-checked={project.id === filter}
            className={project.id === filter ? "proj-row is-on" : "proj-row"}
            title={translate("filter.only", { p: project.name })}
            onClick={() => chooseProjectFilter(project.id)}
          >
            <span className="dot" style={colorStyle(project.color)} />
            <span className="proj-name">{project.name}</span>
            {project.client && <span className="proj-client">{project.client}</span>}
          </button>
        ))}
      </div>
    </section>
  );
}
