// The ship of the address's `shipId`: fetched from the service, drawn as the larger yellow arrow with its label
// (its normal arrow left out), and centred at zoom 14 when asked. Replies that a newer focus, a hidden tab or
// another address overtook are dropped.
import { nextTick } from 'vue'
import type { ShipInfo } from '../shipInfo'
import { fetchFocusedShip } from './fleetClient'
import { FOCUS_ZOOM, shipLatLng, wantedShipId } from './fleetPositions'
import type { FleetMapState } from './fleetMapState'
import type { ShipMarkers } from './useShipMarkers'

export interface ShipFocusOptions {
  /** The tab route's name and its `shipId` query, read afresh on every call. */
  routeName: () => unknown
  queryShipId: () => unknown
}

export const NO_POSITION = 'Valgt skip har ingen gyldig posisjon tilgjengelig.'

export function useShipFocus(state: FleetMapState, markers: ShipMarkers, options: ShipFocusOptions) {
  const onMap = () => options.routeName() === 'map'

  async function focusShipFromQuery(recentre = true): Promise<void> {
    if (!state.ready.value || !onMap()) return
    const wanted = wantedShipId(options.queryShipId())
    const generation = ++state.focusGeneration
    if (wanted !== state.focusedShipId.value) {
      state.focusedShipId.value = wanted
      state.focusedLabelShown.value = true
      state.focusedShip.value = null
      markers.removeFocusedMarker()
      state.hooks.closePanel.run()
      markers.redrawMarkers()
    }
    state.focusError.value = ''
    if (wanted === null) return
    const current = () =>
      generation === state.focusGeneration && onMap() && wantedShipId(options.queryShipId()) === wanted
    try {
      const info = await fetchFocusedShip(wanted)
      if (!current()) return
      const candidate: ShipInfo = { ...info, ship_id: Number(wanted) }
      if (!shipLatLng(candidate)) throw new Error(NO_POSITION)
      const hadFocus = state.focusedShip.value !== null
      state.focusedShip.value = candidate
      if (!hadFocus) markers.redrawMarkers()
      else markers.recreateFocusedMarker()
      if (recentre || !hadFocus) {
        await nextTick()
        const map = state.map.value
        const position = shipLatLng(candidate)
        if (!current() || !map || !position) return
        map.invalidateSize()
        map.setView([position.lat, position.lng], FOCUS_ZOOM, { animate: false })
        state.searchText.value = ''
      }
    } catch (error) {
      if (generation === state.focusGeneration && onMap())
        state.focusError.value = (error instanceof Error && error.message) || 'Kunne ikke vise valgt skip i kartet.'
    }
  }

  return { focusShipFromQuery }
}
