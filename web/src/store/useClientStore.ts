// Components read the client store through this hook; they are drawn again
// when the selected value changes by identity.
import { useStore } from "zustand";
import { clientStore, type ClientStore } from "./clientStore";

export function useClientStore(): ClientStore;
export function useClientStore<T>(selector: (state: ClientStore) => T): T;
export function useClientStore<T>(selector?: (state: ClientStore) => T): T | ClientStore {
  return useStore(clientStore, (selector ?? ((state: ClientStore) => state)) as (state: ClientStore) => T | ClientStore);
}
