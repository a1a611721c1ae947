import { describe, expect, it } from "vitest";
import { autoProject, eventProject } from "./projects";
import { event, project, settings } from "./records.fixture";

describe("autoProject", () => {
  const acai = project({ id: "acai", keywords: ["Açaí"] });

  it.each([
    ["a folded keyword in the title", acai, event({ title: "reunião ACAI semanal" }), "acai"],
    ["a plain substring, no word boundary", project({ id: "k", keywords: ["cai"] }), event({ title: "ACAI" }), "k"],
    ["the location", acai, event({ title: "x", location: "Sala Açaí" }), "acai"],
    ["the organiser", acai, event({ title: "x", organizer: "Equipa Acai" }), "acai"],
    ["an attendee's e-mail", acai, event({ title: "x", attendees: [{ email: "ana@acai.pt" }] }), "acai"],
    ["the description's first 3000 characters", acai, event({ title: "x", description: `${"-".repeat(2990)}acai` }), "acai"],
    ["past 3000 characters of description", acai, event({ title: "x", description: `${"-".repeat(3000)}acai` }), undefined],
    ["a keyword of spaces never matches", project({ id: "blank", keywords: ["   "] }), event({ title: "a   b" }), undefined],
    ["an archived project is never chosen", project({ id: "old", keywords: ["x"], archived: true }), event({ title: "x" }), undefined],
  ])("%s", (_, candidate, ev, expected) => {
    expect(autoProject(ev, [candidate])?.id).toBe(expected);
  });

  it("takes a calendar rule of any project before any keyword", () => {
    const projects = [
      project({ id: "byKeyword", keywords: ["reunião"] }),
      project({ id: "byCalendar", calendars: ["g-1/team@group"] }),
    ];
    const ev = event({ sourceId: "g-1", calendarId: "team@group", title: "Reunião" });
    expect(autoProject(ev, projects)?.id).toBe("byCalendar");
  });

  it("matches a whole source by its id", () => {
    expect(autoProject(event({ sourceId: "ics-1" }), [project({ id: "p", calendars: ["ics-1"] })])?.id).toBe("p");
  });

  it("tries projects, then their keywords, in list order", () => {
    const projects = [project({ id: "a", keywords: ["zzz", "semanal"] }), project({ id: "b", keywords: ["reunião"] })];
    expect(autoProject(event({ title: "Reunião semanal" }), projects)?.id).toBe("a");
  });
});

describe("eventProject", () => {
  const projects = [project({ id: "p1", keywords: ["reunião"] }), project({ id: "p2" })];
  const ev = event({ id: "local:a", uid: "u1", sourceId: "local", title: "Reunião" });

  it.each([
    ["no key: automatic", {}, "p1"],
    ["the event's own key", { "ev:local:a": "p2" }, "p2"],
    ["the series key", { "uid:local:u1": "p2" }, "p2"],
    ["an empty own key beats the series key and the keywords", { "ev:local:a": "", "uid:local:u1": "p2" }, undefined],
    ["null counts as explicitly none", { "ev:local:a": null }, undefined],
    ["a deleted project gives none, not the automatic one", { "ev:local:a": "gone" }, undefined],
    ["the own key beats the series key", { "ev:local:a": "p1", "uid:local:u1": "p2" }, "p1"],
  ])("%s", (_, eventProjects, expected) => {
    expect(eventProject(ev, settings({ projects, eventProjects }))?.id).toBe(expected);
  });

  it("names an archived project when a key assigns it", () => {
    const archived = [project({ id: "old", archived: true })];
    expect(eventProject(ev, settings({ projects: archived, eventProjects: { "ev:local:a": "old" } }))?.id).toBe("old");
  });
});
