import { describe, expect, it } from "vitest";
import { source } from "../model/records.fixture";
import { unreadEntry } from "./unread";

describe("unreadEntry", () => {
  it("labels a Google entry by its address and links Gmail for that account", () => {
    expect(unreadEntry(source({ id: "g-1", email: "Eu+cal@gmail.com", name: "Pessoal" }), 4)).toEqual({
      id: "g-1",
      label: "Eu+cal@gmail.com",
      count: 4,
      kind: "google",
      link: "https://mail.google.com/mail/u/?authuser=Eu%2Bcal%40gmail.com",
    });
  });

  it("without an address takes the name and an empty account", () => {
    expect(unreadEntry(source({ id: "g-2", email: undefined, name: "Trabalho" }), null)).toMatchObject({
      label: "Trabalho",
      count: null,
      link: "https://mail.google.com/mail/u/?authuser=",
    });
  });

  it.each([
    ["eu@outlook.com", "https://outlook.live.com/mail/0/"],
    ["eu@Hotmail.co.uk", "https://outlook.live.com/mail/0/"],
    ["eu@LIVE.pt", "https://outlook.live.com/mail/0/"],
    ["eu@msn.com", "https://outlook.live.com/mail/0/"],
    ["eu@contoso.com", "https://outlook.office.com/mail/"],
    ["outlook@contoso.com", "https://outlook.office.com/mail/"],
    ["eu@mail.outlook.com", "https://outlook.office.com/mail/"],
    [undefined, "https://outlook.office.com/mail/"],
  ])("a Microsoft account %s opens %s", (email, link) => {
    expect(unreadEntry(source({ id: "m-1", kind: "microsoft", email }), 0)).toMatchObject({ kind: "microsoft", count: 0, link });
  });
});
