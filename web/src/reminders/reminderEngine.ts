// The main page's reminder engine, bound to its store and the host.
import { hostCommands } from "../bridge/commands";
import { inApp, sendToWindow, subscribe } from "../bridge/host";
import { openLink } from "../bridge/links";
import { isDarkTheme, pushToast } from "../store/actions";
import { clientStore } from "../store/clientStore";
import { flushSaves } from "../store/persistence";
import { playChime } from "./chime";
import { createReminderEngine } from "./engine";
import { muteFor } from "./mute";

export const reminderEngine = createReminderEngine({
  store: clientStore,
  clock: Date.now,
  inApp,
  host: {
    storeRead: hostCommands.storeRead,
    storeWrite: hostCommands.storeWrite,
    showToast: hostCommands.showToast,
    updateTray: hostCommands.updateTray,
    openReminderWindow: hostCommands.openReminderWindow,
    closeReminderWindow: hostCommands.closeReminderWindow,
    focusMain: hostCommands.focusMain,
    quitApp: hostCommands.quitApp,
  },
  openLink: (url) => openLink(url),
  subscribe,
  sendToWindow,
  flushSaves,
  pushToast: (text, kind) => pushToast(text, kind),
  muteFor: (minutes) => muteFor(minutes),
  playChime,
  isDark: isDarkTheme,
});

export const {
  checkReminders,
  fireReminder,
  pushReminderWindow,
  handleReminderAction,
  listenHostEvents,
  joinNextMeeting,
  updateTrayState,
  testReminder,
} = reminderEngine;
