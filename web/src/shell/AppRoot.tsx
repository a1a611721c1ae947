import { Suspense, useEffect, useLayoutEffect } from "react";
import { startPage } from "../app/startPage";
import { EditorOverlay } from "../editor/EditorOverlay";
import { documentLanguage, setHour12, setLanguage } from "../i18n/translate";
import { QuickAdd } from "../quickadd/QuickAdd";
import { ShareOverlay } from "../sharing/ShareOverlay";
import { useClientStore } from "../store/useClientStore";
import { applyTheme, resolveDark } from "../ui/theme";
import { pageEntry } from "./pages";
import { Sidebar } from "./Sidebar";
import { TitleBar } from "./TitleBar";
import { Toasts } from "./Toasts";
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

  useEffect(() => {
    startPage().catch((failure) => console.error("start-up failed", failure));
  }, []);

  if (!loaded) return <div className="boot" />;
  const Page = pageEntry(page).component;
  return (
    <div className="app">
      <TitleBar />
      {/* The page comes before the sidebar in the document, so Tab reaches it first; the grid places both. */}
      <div className="app-main">
        <main className="content">
          <Suspense fallback={null}>
            <Page />
          </Suspense>
        </main>
        <Sidebar />
      </div>
      {/* Overlays, later ones on top; the notices always last. */}
      <EditorOverlay />
      <QuickAdd />
      <ShareOverlay />
      <Toasts />
    </div>
  );
}
