import { Plus } from "lucide-react";
import { useState } from "react";
import { translate } from "../i18n/translate";
import type { Project } from "../model/records";
import { patchSettings } from "../store/actions";
import { useClientStore } from "../store/useClientStore";
import { Button } from "../ui/Button";
import { ColorPicker } from "../ui/ColorPicker";
import { colorStyle } from "../ui/cssVars";
import { Field } from "../ui/Field";
import { Toggle } from "../ui/Toggle";
import { newProject, splitKeywords } from "./rules";
import { SettingsSection } from "./SettingsSection";

function changeProject(id: string, patch: Partial<Project>): void {
  patchSettings((s) => ({ projects: s.projects.map((project) => (project.id === id ? { ...project, ...patch } : project)) }));
}

function KeywordsField({ project }: { project: Project }) {
  const [text, setText] = useState(() => project.keywords.join(", "));
  return (
    <Field label={translate("set.keywords")}>
      <input
        type="text"
        value={text}
        placeholder="ACME, @acme.com, Projeto Atlas"
        onChange={(e) => setText(e.target.value)}
        onBlur={() => changeProject(project.id, { keywords: splitKeywords(text) })}
      />
    </Field>
  );
}

function CalendarChips({ project }: { project: Project }) {
  const sources = useClientStore((s) => s.settings.sources);
  const chips = sources.flatMap((source) => [
    { key: source.id, label: source.name },
    ...(source.calendars ?? []).map((calendar) => ({ key: `${source.id}/${calendar.id}`, label: `${source.name}: ${calendar.name}` })),
  ]);
  const toggle = (key: string) =>
    changeProject(project.id, {
      calendars: project.calendars.includes(key) ? project.calendars.filter((k) => k !== key) : [...project.calendars, key],
    });
  return (
    <Field label={translate("set.projectCals")}>
      <div className="chips">
        {chips.map((chip) => {
          const on = project.calendars.includes(chip.key);
          return (
            <button key={chip.key} type="button" className={on ? "chip is-on" : "chip"} aria-pressed={on} onClick={() => toggle(chip.key)}>
              {chip.label}
            </button>
          );
        })}
      </div>
    </Field>
  );
}

function ProjectBody({ project }: { project: Project }) {
  const remove = () => {
    if (!window.confirm(`${translate("set.remove")} "${project.name}"?`)) return;
    patchSettings((s) => ({ projects: s.projects.filter((p) => p.id !== project.id) }));
  };
  return (
    <div className="src-body">
      <div className="set-grid">
        <Field label={translate("set.projectName")}>
          <input type="text" value={project.name} onChange={(e) => changeProject(project.id, { name: e.target.value })} />
        </Field>
        <Field label={translate("set.client")}>
          <input type="text" value={project.client ?? ""} onChange={(e) => changeProject(project.id, { client: e.target.value })} />
        </Field>
      </div>
      <KeywordsField project={project} />
      <Field label={translate("add.color")}>
        <ColorPicker value={project.color} onChange={(color) => changeProject(project.id, { color })} />
      </Field>
      <CalendarChips project={project} />
      <Toggle checked={project.billable} onChange={(billable) => changeProject(project.id, { billable })} label={translate("ts.billable")} />
      {project.billable && (
        <Field label={`${translate("set.rate")} (EUR)`}>
          <input
            type="number"
            min={0}
            step={5}
            value={project.rate ?? ""}
            onChange={(e) => {
              const rate = e.target.value === "" ? undefined : Number(e.target.value);
              changeProject(project.id, { rate: rate !== undefined && Number.isFinite(rate) ? rate : undefined });
            }}
          />
        </Field>
      )}
      <Toggle checked={project.archived ?? false} onChange={(archived) => changeProject(project.id, { archived })} label={translate("set.archived")} />
      <div className="set-actions">
        <Button variant="danger" label={translate("set.remove")} onClick={remove} />
      </div>
    </div>
  );
}

export function ProjectsSettings() {
  const projects = useClientStore((s) => s.settings.projects);
  const [openId, setOpenId] = useState<string | null>(null);
  const add = () => {
    const project = newProject(projects);
    patchSettings((s) => ({ projects: [...s.projects, project] }));
    setOpenId(project.id);
  };
  return (
    <SettingsSection title={translate("set.projects")} hint={translate("set.projectsHelp")}>
      <div className="src-list">
        {projects.map((project) => {
          const open = openId === project.id;
          const details = [project.client, project.keywords.join(", ")].filter(Boolean).join("  ");
          return (
            <div key={project.id} className={project.archived ? "src-card is-off" : "src-card"}>
              <div className="src-head" role="button" tabIndex={0} aria-expanded={open} onClick={() => setOpenId(open ? null : project.id)} onKeyDown={(e) => e.key === "Enter" && setOpenId(open ? null : project.id)}>
                <span className="src-dot" style={colorStyle(project.color)} />
                <span className="src-title">
                  <strong>{project.name}</strong>
                  {details && <small className="muted">{details}</small>}
                </span>
              </div>
              {open && <ProjectBody project={project} />}
            </div>
          );
        })}
      </div>
      <div className="set-actions">
        <Button variant="primary" icon={<Plus size={15} />} label={translate("set.newProject")} onClick={add} />
      </div>
    </SettingsSection>
  );
}
