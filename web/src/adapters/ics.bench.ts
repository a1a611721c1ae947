// parseIcs of a generated feed beside a bare baseline in the same run: ical.js
// parsing the same text and walking each series over the same window with its
// own iterator, without mapping anything. Two sizes show how the cost grows.
import { bench, describe } from "vitest";
import { addDays, startOfDay } from "../i18n/dates";
import { defaultSettings } from "../store/settings";
import { parseIcs } from "./ics";
import { bareExpansion, generatedFeed } from "./icsFeed.fixture";

const today = startOfDay(Date.now());
const from = addDays(today, -defaultSettings.syncPastDays);
const to = addDays(today, defaultSettings.syncFutureDays);
const mine = ["maria@empresa.pt"];
// Few samples: one run of the larger feed takes seconds.
const options = { time: 0, iterations: 6, warmupTime: 0, warmupIterations: 1 };

for (const count of [10_000, 20_000]) {
  const text = generatedFeed(count, today);
  describe(`ICS feed of ${count.toLocaleString("en")} events, ${count / 50} weekly series, −60/+365 days`, () => {
    bench("bare ical.js parse + series iterators", () => {
      bareExpansion(text, from, to);
    }, options);
    bench("parseIcs", () => {
      parseIcs(text, { id: "ics-bench" }, from, to, mine);
    }, options);
  });
}
