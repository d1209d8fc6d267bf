// The tools over the fleet map: the search box, the side panel (with the past track), the context menu of a ship
// and the manual position form, joined to the page's marker clicks and right-clicks, and the page's Escape key.
import { onBeforeUnmount, onMounted } from 'vue'
import { useWorkspaceTabActive } from '@/shell/workspace/context'
import { shipLatLng, type ShipPosition } from './fleetPositions'
import { flyTo } from './mapContext'
import { handleMapEscape } from './mapEscape'
import { useManualPosition } from './manualPosition'
import type { FleetMapPage } from './useFleetMapPage'
import { useMapSearch } from './useMapSearch'
import { useShipContextMenu } from './useShipContextMenu'
import { useShipPanel } from './useShipPanel'

export function useFleetMapTools(page: FleetMapPage) {
  const { state } = page
  const active = useWorkspaceTabActive()
  const search = useMapSearch(state)
  const menu = useShipContextMenu()
  const panel = useShipPanel(state, { onClose: menu.closeContextMenu })
  const position = useManualPosition(state)

  state.hooks.shipClick.add((event) => void panel.openShipPanel(event.ship))
  state.hooks.shipContextMenu.add((event) => menu.openContextMenu(event.ship, event.x, event.y))

  /** "Zoom inn" of the context menu: the flight of a search choice. */
  function zoomToShip(ship: ShipPosition): void {
    const point = shipLatLng(ship)
    if (point && flyTo(state, point)) state.searchText.value = ''
  }

  function onKey(event: KeyboardEvent): void {
    const closed = handleMapEscape(event, {
      active: () => active.value,
      warningOpen: () => page.filterDialogOpen.value,
      layers: [
        { open: () => position.form.open, close: position.closePositionForm },
        { open: () => menu.menuShip.value !== null, close: menu.closeContextMenu },
        { open: () => panel.panelOpen.value, close: panel.closeShipPanel },
      ],
    })
    if (closed) event.preventDefault()
  }
  onMounted(() => window.addEventListener('keydown', onKey))
  onBeforeUnmount(() => window.removeEventListener('keydown', onKey))

  return { search, menu, panel, position, zoomToShip }
}
