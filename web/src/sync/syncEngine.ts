// The main page's synchronisation engine, over the real adapters and the host.
import { googleAdapter } from "../adapters/google";
import { graphAdapter } from "../adapters/graph";
import { fetchHolidays } from "../adapters/holidays";
import { fetchIcs, parseIcs } from "../adapters/ics";
import { OutlookClosedError, outlookSync } from "../adapters/outlook";
import { unreadEntry } from "../adapters/unread";
import { fetchClockWeather, fetchForecast } from "../adapters/weather";
import { fetchPublic } from "../bridge/fetch";
import { installRemoteSeams } from "../model/adapters";
import { pushToast } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { createSyncEngine } from "./engine";

export const syncEngine = createSyncEngine({
  store: clientStore,
  adapters: {
    fetchPublic,
    fetchIcs,
    parseIcs,
    fetchHolidays,
    outlookSync,
    isOutlookClosed: (failure) => failure instanceof OutlookClosedError,
    providers: { google: googleAdapter, microsoft: graphAdapter },
    unreadEntry,
    fetchForecast,
    fetchClockWeather,
  },
  clock: Date.now,
  timers: {
    setInterval: (run, ms) => setInterval(run, ms),
    clearInterval: (handle) => clearInterval(handle as ReturnType<typeof setInterval>),
  },
  pushToast,
});

installRemoteSeams({ syncSource: syncEngine.syncSource });

export const { syncSource, syncAll, refreshWeather, startScheduler, needsWindowSync, mergeCalendars, syncWindow, myAddresses } = syncEngine;
