import { Suspense, useEffect, useLayoutEffect } from "react";
import { AddCalendarOverlay } from "../addcalendar/AddCalendarOverlay";
import { startPage } from "../app/startPage";
import { ClockBar } from "../clocks/ClockBar";
import { EditorOverlay } from "../editor/EditorOverlay";
import { documentLanguage, setHour12, setLanguage } from "../i18n/translate";
import { HelpOverlay, PaletteOverlay } from "../palette/PaletteOverlays";
import { RightPanel } from "../panel/RightPanel";
import { QuickAdd } from "../quickadd/QuickAdd";
import { pushReminderWindow } from "../reminders/reminderEngine";
import { ShareOverlay } from "../sharing/ShareOverlay";
import { useClientStore } from "../store/useClientStore";
import { applyTheme, resolveDark } from "../ui/theme";
import { pageEntry } from "./pages";
import { Sidebar } from "./Sidebar";
import { TitleBar } from "./TitleBar";
import { Toasts } from "./Toasts";
import { useCursorSync } from "./useCursorSync";
import { useSystemDark } from "./useSystemDark";

export function AppRoot() {
  const settings = useClientStore((s) => s.settings);
  const loaded = useClientStore((s) => s.loaded);
  const page = useClientStore((s) => s.page);
  // Before the children draw, so every text and time follows a settings change at once.
  setLanguage(settings.language);
  setHour12(settings.hour12);

  const dark = resolveDark(settings.theme, useSystemDark());
  const accent = settings.accent || "quillon";
  // Before the first paint: the boot element already shows under the default theme.
  useLayoutEffect(() => {
    applyTheme(dark, accent);
    document.documentElement.lang = documentLanguage();
  }, [dark, accent, settings.language, loaded]);

  // The reminder window follows the page's look and language.
  useEffect(() => {
    if (loaded) pushReminderWindow();
  }, [loaded, dark, accent, settings.language]);

  useEffect(() => {
    startPage().catch((failure) => console.error("start-up failed", failure));
  }, []);
  useCursorSync();

  if (!loaded) return <div className="boot" />;
  const entry = pageEntry(page);
  const Page = entry.component;
  return (
    <div className={settings.rightPanel ? "app with-panel" : "app"}>
      <TitleBar />
      {/* The page comes before the sidebar in the document, so Tab reaches it first; the grid places both. */}
      <div className="app-main">
        <main className="content">
          {entry.clocks && <ClockBar dark={dark} />}
          <Suspense fallback={null}>
            <Page />
          </Suspense>
        </main>
        <Sidebar />
        {settings.rightPanel && <RightPanel />}
      </div>
      {/* Overlays, later ones on top; the notices always last. */}
      <EditorOverlay />
      <PaletteOverlay />
      <AddCalendarOverlay />
      <QuickAdd />
      <HelpOverlay />
      <ShareOverlay />
      <Toasts />
    </div>
  );
}
