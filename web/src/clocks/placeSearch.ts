// The place search the city field asks by default: the geocoding service.
import { searchPlaces } from "../adapters/weather";
import type { PlaceSearch } from "./citySearch";

export const placeSearch: PlaceSearch = searchPlaces;
