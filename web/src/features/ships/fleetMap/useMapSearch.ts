// The search box's state: the text, its suggestions, and the flight to a chosen ship or yard (which empties the
// text and so closes the list; a suggestion without a position does nothing).
import { computed, ref } from 'vue'
import { flyTo, type FleetMapContext, type MapShipRow, type MapYardRow } from './mapContext'
import { mapSearchSuggestions } from './mapSearch'

export function useMapSearch(context: FleetMapContext) {
  const searchText = ref('')

  const suggestions = computed(() => {
    context.revision()
    return mapSearchSuggestions(searchText.value, {
      ships: context.visibleShips(),
      yards: context.yards(),
      showShips: context.showShips(),
      showYards: context.showYards(),
    })
  })
  const suggestionsShown = computed(
    () => searchText.value.trim() !== '' && (suggestions.value.ships.length > 0 || suggestions.value.yards.length > 0),
  )

  function chooseShip(ship: MapShipRow): void {
    const point = context.readers.shipLatLng(ship)
    if (point && flyTo(context, point)) searchText.value = ''
  }

  function chooseYard(yard: MapYardRow): void {
    const point = context.readers.yardLatLng(yard)
    if (point && flyTo(context, point)) searchText.value = ''
  }

  function clearSearch(): void {
    searchText.value = ''
  }

  return { searchText, suggestions, suggestionsShown, chooseShip, chooseYard, clearSearch }
}
