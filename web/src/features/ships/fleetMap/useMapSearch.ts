// The search box's suggestions and the flight to a chosen ship or yard, which empties the text (the page's
// `searchText`) and so closes the list; a suggestion without a position does nothing.
import { computed } from 'vue'
import { useSettledText } from '@/lib/settledText'
import { shipLatLng, yardLatLng, type ShipPosition, type YardPosition } from './fleetPositions'
import { currentVisibleShips, type FleetMapState } from './fleetMapState'
import { flyTo } from './mapContext'
import { mapSearchSuggestions } from './mapSearch'

export function useMapSearch(state: FleetMapState) {
  const { searchText } = state
  const settledText = useSettledText(searchText)

  const suggestions = computed(() => {
    void state.rowsVersion.value
    return mapSearchSuggestions(settledText.value, {
      ships: currentVisibleShips(state),
      yards: state.yards,
      showShips: state.showShips.value,
      showYards: state.showYards.value,
    })
  })
  const suggestionsShown = computed(
    () => settledText.value.trim() !== '' && (suggestions.value.ships.length > 0 || suggestions.value.yards.length > 0),
  )

  function chooseShip(ship: ShipPosition): void {
    const point = shipLatLng(ship)
    if (point && flyTo(state, point)) searchText.value = ''
  }

  function chooseYard(yard: YardPosition): void {
    const point = yardLatLng(yard)
    if (point && flyTo(state, point)) searchText.value = ''
  }

  return { searchText, suggestions, suggestionsShown, chooseShip, chooseYard }
}

export type MapSearch = ReturnType<typeof useMapSearch>
