// The comments of one ship: the list the page shows and its loading flag. The page loads them with its other parts;
// ShipComments adds and deletes them and loads them again.
import { reactive } from 'vue'
import { fetchShipComments, type ShipComment } from './shipClient'

export function useShipComments(shipId: string) {
  const state = reactive({
    list: [] as ShipComment[],
    loading: false,
    async load(): Promise<void> {
      state.loading = true
      try {
        state.list = await fetchShipComments(shipId)
      } catch (failure) {
        console.error('Kunne ikke hente kommentarer:', failure)
      } finally {
        state.loading = false
      }
    },
  })
  return state
}

export type ShipComments = ReturnType<typeof useShipComments>
