import { describe, expect, it } from "vitest";
import { mailtoLink, minutesMarkdown, splitAddresses } from "./messages";

describe("splitAddresses", () => {
  it("keeps the pieces that look like addresses", () => {
    expect(splitAddresses(" a@b.pt,,c@d.com;  x@y  @z.pt e@f.g")).toEqual(["a@b.pt", "c@d.com", "e@f.g"]);
  });
});

describe("mailtoLink", () => {
  it("keeps commas and at signs readable", () => {
    expect(mailtoLink(["ana@x.pt", "nope", " rui+a@y.com "], "Ata: reunião", "Olá & adeus")).toBe(
      "mailto:ana@x.pt,rui%2Ba@y.com?subject=Ata%3A%20reuni%C3%A3o&body=Ol%C3%A1%20%26%20adeus",
    );
  });

  it("cuts a long body to 1600 characters and an ellipsis", () => {
    const link = mailtoLink([], "s", "a".repeat(2000));
    expect(decodeURIComponent(link.split("&body=")[1])).toBe(`${"a".repeat(1600)}…`);
  });

  it("never cuts an emoji in half", () => {
    const body = `${"a".repeat(1599)}😀${"b".repeat(50)}`;
    const text = decodeURIComponent(mailtoLink([], "s", body).split("&body=")[1]);
    expect(text).toBe(`${"a".repeat(1599)}…`);
    expect(decodeURIComponent(mailtoLink([], "s", `${"a".repeat(1598)}😀${"b".repeat(50)}`).split("&body=")[1])).toBe(
      `${"a".repeat(1598)}😀…`,
    );
  });
});

describe("minutesMarkdown", () => {
  it("writes the heading, the known fields and the note", () => {
    const text = minutesMarkdown({ title: "Revisão" }, "  pontos \n", { project: "ACME", attendees: ["a@x.pt", "Rui"] }, { date: "6 mai 2024", time: "10:00–11:00" });
    expect(text).toBe(
      ["# Revisão", "", "**Data:** 6 mai 2024, 10:00–11:00", "**Projeto:** ACME", "**Participantes:** a@x.pt, Rui", "", "pontos", ""].join("\n"),
    );
  });

  it("names an untitled event and leaves out what is absent", () => {
    expect(minutesMarkdown({ title: "" }, "", { calendar: "Pessoal", attendees: [] }, { date: "hoje" })).toBe(
      ["# (sem título)", "", "**Data:** hoje", "**Calendário:** Pessoal", "", "", ""].join("\n"),
    );
  });
});
