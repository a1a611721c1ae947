import { describe, expect, it } from "vitest";
import { guestList, guestsChanged } from "./guests";

describe("guestList", () => {
  it.each([
    ["", []],
    [" , ;\n", []],
    ["Ana@Cliente.pt", ["ana@cliente.pt"]],
    ["ana@cliente.pt,,; \t rui@cliente.pt\nzé@exemplo.pt", ["ana@cliente.pt", "rui@cliente.pt", "zé@exemplo.pt"]],
    ["rui@x.pt; ANA@x.pt, Rui@X.pt ana@x.pt", ["rui@x.pt", "ana@x.pt"]],
    ["ana, ana@local, @x.pt, ana@.pt, ana@x., ana@x.pt", ["ana@x.pt"]],
  ])("%j gives %j", (text, list) => {
    expect(guestList(text)).toEqual(list);
  });
});

describe("guestsChanged", () => {
  it.each([
    [[], [], false],
    [["a@x.pt", "b@x.pt"], ["b@x.pt", "a@x.pt"], false],
    [["a@x.pt"], [], true],
    [[], ["a@x.pt"], true],
    [["a@x.pt", "c@x.pt"], ["a@x.pt", "b@x.pt"], true],
  ])("%j against %j: %s", (next, old, changed) => {
    expect(guestsChanged(next, old)).toBe(changed);
  });
});
