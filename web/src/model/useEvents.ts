// Store selectors of the event lists for components.
import { useClientStore } from "../store/useClientStore";
import { filteredEvents, visibleEvents } from "./events";

export function useVisibleEvents() {
  return useClientStore(visibleEvents);
}

export function useFilteredEvents() {
  return useClientStore(filteredEvents);
}
