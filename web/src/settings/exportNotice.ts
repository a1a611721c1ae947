// The notice every export ends with: where the file went, and a way to show it.
import { hostCommands } from "../bridge/commands";
import { failureText } from "../bridge/host";
import { translate } from "../i18n/translate";
import { pushToast } from "../store/actions";

export function showExported(path: string): void {
  pushToast(translate("ts.exported", { p: path }), "info", {
    label: translate("set.openFolder"),
    run: () => void hostCommands.revealPath(path).catch((failure) => pushToast(failureText(failure), "error")),
  });
}

/** Awaits an export and shows its notice, or its failure as an error notice. */
export async function runExport(write: () => Promise<string>): Promise<void> {
  try {
    showExported(await write());
  } catch (failure) {
    pushToast(failureText(failure), "error");
  }
}
