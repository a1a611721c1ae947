// The Google OAuth client secret for the next connection. It lives in the
// page's memory only and is never written to a store document.
let held = "";

export function heldGoogleSecret(): string {
  return held;
}

export function holdGoogleSecret(secret: string): void {
  held = secret;
}
