import { describe, expect, it } from "vitest";
import { detectMeetingLink, linkLabel, meetingProviders } from "./meetingLinks";

describe("detectMeetingLink", () => {
  it.each([
    ["Teams", "https://teams.microsoft.com/l/meetup-join/19%3ameeting_x%40thread.v2/0?context=%7b%7d"],
    ["Teams", "https://teams.live.com/meet/9876543210"],
    ["Zoom", "https://us02web.zoom.us/j/123456789?pwd=abc"],
    ["Zoom", "https://zoomgov.com/wc/join/123"],
    ["Google Meet", "https://meet.google.com/abc-defg-hij"],
    ["Google Meet", "https://meet.google.com/lookup/abcdef"],
    ["Webex", "https://acme.my.webex.com/meet/ana"],
    ["GoTo", "https://global.gotomeeting.com/join/123456789"],
    ["Whereby", "https://whereby.com/sala-ana"],
    ["Jitsi", "https://meet.jit.si/SalaDaEquipa"],
    ["Skype", "https://join.skype.com/AbCdEf"],
    ["Chime", "https://app.chime.aws/meetings/1234567890"],
    ["Slack", "https://app.slack.com/huddle/T01/C02"],
    ["BlueJeans", "https://bluejeans.com/123456789"],
    ["Zoho", "https://meeting.zoho.eu/meeting/join?key=1"],
    ["RingCentral", "https://v.ringcentral.com/join/123"],
    ["Discord", "https://discord.gg/abcd"],
    ["Around", "https://meet.around.co/r/abc"],
  ])("finds %s in %s", (provider, url) => {
    expect(detectMeetingLink(`Entrar aqui: ${url} obrigado`)).toEqual({ url, provider });
  });

  it("has the sixteen rows in order", () => {
    expect(meetingProviders).toHaveLength(16);
    expect(meetingProviders[0].provider).toBe("Teams");
    expect(meetingProviders[15].provider).toBe("Around");
  });

  it("prefers an earlier row over an earlier position", () => {
    const text = "Zoom: https://zoom.us/j/111 ou Teams: https://teams.microsoft.com/l/meetup-join/abc";
    expect(detectMeetingLink(text)).toEqual({ url: "https://teams.microsoft.com/l/meetup-join/abc", provider: "Teams" });
  });

  it("unwraps a safe link and drops trailing punctuation", () => {
    const wrapped =
      "https://eur02.safelinks.protection.outlook.com/?url=https%3A%2F%2Fteams.microsoft.com%2Fl%2Fmeetup-join%2F19%253ameeting_y%2540thread.v2%2F0).";
    expect(detectMeetingLink(`Ligação (${wrapped}`)).toEqual({
      url: "https://teams.microsoft.com/l/meetup-join/19%3ameeting_y%40thread.v2/0",
      provider: "Teams",
    });
  });

  it.each([
    ["https://zoom.us/j/123).", "https://zoom.us/j/123"],
    ["https://zoom.us/j/123?pwd=x!?", "https://zoom.us/j/123?pwd=x"],
    ["<https://meet.jit.si/Sala>", "https://meet.jit.si/Sala"],
  ])("trims %s", (text, url) => {
    expect(detectMeetingLink(text)?.url).toBe(url);
  });

  it("takes the texts in order and skips empty ones", () => {
    expect(detectMeetingLink(undefined, "", "Sala 3", "https://meet.jit.si/b", "https://zoom.us/j/1")).toEqual({
      url: "https://meet.jit.si/b",
      provider: "Jitsi",
    });
  });

  it.each([
    ["a plain link", "https://example.com/j/123"],
    ["a look-alike host", "https://whereby.community/x"],
    ["a Meet link without a meeting code", "https://meet.google.com/"],
    ["http instead of https", "http://zoom.us/j/123"],
  ])("ignores %s", (_, text) => {
    expect(detectMeetingLink(text)).toBeUndefined();
  });
});

describe("linkLabel", () => {
  it.each([
    ["https://zoom.us/j/1", "Zoom"],
    ["https://www.example.com/agenda", "example.com"],
    ["https://docs.example.com", "docs.example.com"],
    ["não é um link", "Link"],
  ])("%s gives %s", (url, label) => {
    expect(linkLabel(url)).toBe(label);
  });
});
