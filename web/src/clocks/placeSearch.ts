// The place search the city field asks by default.
import type { PlaceSearch } from "./citySearch";

/** Absent until the geocoding adapter is installed: the field then matches zone names only. */
export const placeSearch: PlaceSearch | undefined = undefined;
