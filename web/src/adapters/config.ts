// Where the provider adapters send their requests and where the unread links
// lead. The API hosts must stay among those the host's proxy accepts.

export const googleApiHost = "www.googleapis.com";
export const gmailApiHost = "gmail.googleapis.com";
export const graphHost = "graph.microsoft.com";

export const googleCalendarBase = `https://${googleApiHost}/calendar/v3`;
export const gmailInboxLabel = `https://${gmailApiHost}/gmail/v1/users/me/labels/INBOX`;
export const graphBase = `https://${graphHost}/v1.0`;

export const gmailWebUrl = "https://mail.google.com";
export const outlookConsumerWebUrl = "https://outlook.live.com";
export const outlookWorkWebUrl = "https://outlook.office.com";

/** Microsoft's consumer mail domains begin with one of these names (outlook.pt, hotmail.co.uk …). */
export const consumerMailNames: readonly string[] = ["outlook", "hotmail", "live", "msn"];
