import { pageSuite, openCalendarPage, at, localEvent } from "./support.mjs";
import { it } from "node:test";
const pages = pageSuite("orvalis-shots-", ["app"]);
const events = [
  localEvent("Reunião de equipa", at(8, 9), at(8, 10), { meetingUrl: "https://meet.google.com/abc-defg-hij", meetingProvider: "Google Meet", location: "Sala 2" }),
  localEvent("Almoço", at(8, 12, 30), at(8, 13, 30)),
  localEvent("Revisão", at(8, 14), at(8, 15)),
  localEvent("Chamada", at(8, 15), at(8, 16)),
  localEvent("Outra", at(8, 16), at(8, 17)),
  localEvent("Viagem", new Date(2024,4,13).getTime(), new Date(2024,4,16).getTime(), { allDay: true, startDate: "2024-05-13", endDate: "2024-05-16" }),
  localEvent("Longo", at(20, 9), at(22, 17)),
];
for (const scheme of ["light", "dark"]) for (const view of ["month", "agenda", "year"]) {
  it(`${view} ${scheme}`, async () => {
    const context = await pages.browser.newContext({ viewport: { width: 1440, height: 900 }, timezoneId: "Europe/Lisbon", locale: "pt-PT", colorScheme: scheme });
    await context.addInitScript(([s, e]) => { localStorage.setItem("orvalis:settings.json", s); localStorage.setItem("orvalis:local-events.json", e); }, [JSON.stringify({ view }), JSON.stringify(events)]);
    const page = await context.newPage();
    page.on("pageerror", (e) => console.log("ERR", e.message));
    await page.clock.setFixedTime(new Date("2024-05-08T10:00:00+01:00"));
    await page.goto(pages.origin + "/app/");
    await page.waitForSelector(view === "year" ? ".year-view" : "." + view);
    await page.waitForTimeout(300);
    await page.screenshot({ path: `/tmp/vd/shots/${view}-${scheme}.png` });
    await context.close();
  });
}
