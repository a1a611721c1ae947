// Puts the provider adapters where the event actions and the synchronisation find them.
import { installRemoteSeams } from "../model/adapters";
import { outlookAction } from "./outlook";
import { googleAdapter } from "./google";
import { graphAdapter } from "./graph";

export { googleAdapter, mapGoogleEvent } from "./google";
export { graphAdapter, mapGraphEvent } from "./graph";
export { unreadEntry } from "./unread";

export function installAdapters(): void {
  installRemoteSeams({ providers: { google: googleAdapter, microsoft: graphAdapter }, outlookAction });
}
