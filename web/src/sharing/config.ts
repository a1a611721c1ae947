// The sharing service, in one place. The origin is the same value the host
// posts to; the web address fills `{site}` in the texts and labels the
// settings button.

export const serviceOrigin = "https://vessora.pt";
export const serviceSite = "vessora.pt";
/** The service's own name, as its settings section is titled. */
export const serviceName = "vessora";
/** Hints at the form of the service's API keys. */
export const apiKeyPlaceholder = "vsr_…";

/** Hours a share can live, as the dialog and the settings offer them. */
export const expiryChoices = [1, 6, 24, 168, 720] as const;
export const maxAccessesLimit = 1000;
/** Records kept in "shares.json". */
export const historyLimit = 200;
/** Records listed in the settings. */
export const historyShown = 15;
