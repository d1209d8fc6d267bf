// The side panel of one ship: the live map row, its record (`ShipInfo`) fetched when the panel opens, and the
// track mode of the past track. A record that arrives after the panel closed, another ship was chosen or the
// panel opened again is dropped, so one ship's record never shows under another.
import { computed, ref, shallowRef, watch } from 'vue'
import { segment, shipApiJson } from '../shipClient'
import type { ShipInfo } from '../shipInfo'
import { formatAge, type ShipPosition } from './fleetPositions'
import type { FleetMapState } from './fleetMapState'
import { fieldText } from './mapContext'
import { panelDetails } from './shipPanel'
import { usePastTrack } from './usePastTrack'

export const NO_SHIP_INFO = 'Serveren returnerte ingen skipsinformasjon.'

export function useShipPanel(state: FleetMapState, hooks: { onClose?: () => void } = {}) {
  const selectedShip = shallowRef<ShipPosition | null>(null)
  const shipInfo = shallowRef<ShipInfo | null>(null)
  const panelOpen = ref(false)
  const trackMode = ref(false)
  /** Raised by every open and close; a record fetched under an older value is dropped. */
  let infoGeneration = 0

  const track = usePastTrack(state, {
    ship: () => (panelOpen.value ? selectedShip.value : null),
    trackMode: () => trackMode.value,
  })

  const view = computed(() => {
    void state.rowsVersion.value
    const ship = selectedShip.value
    if (!ship) return null
    const name = fieldText(ship.name)
    return {
      name: name || 'Uten navn',
      pictureAlt: `Bilde av ${name || 'skip'}`,
      age: formatAge(ship.msgtime) || '–',
      mmsi: fieldText(ship.mmsi),
      shipId: fieldText(ship.ship_id),
      ...panelDetails(ship, shipInfo.value),
    }
  })
  const selectedMmsi = computed(() => {
    void state.rowsVersion.value
    return fieldText(selectedShip.value?.mmsi)
  })

  watch(selectedMmsi, () => track.clearPastTrack())

  async function openShipPanel(ship: ShipPosition): Promise<void> {
    const wanted = ++infoGeneration
    selectedShip.value = ship
    shipInfo.value = null
    trackMode.value = false
    track.clearPastTrack()
    panelOpen.value = true
    const shipId = fieldText(ship.ship_id)
    if (shipId === '') return
    try {
      const info = await shipApiJson<ShipInfo>(`/ship/info?ship_id=${segment(shipId)}`, NO_SHIP_INFO, {
        requireData: true,
      })
      if (wanted !== infoGeneration) return
      if (!info || typeof info !== 'object') throw new Error(NO_SHIP_INFO)
      shipInfo.value = info
    } catch (failure) {
      if (wanted === infoGeneration) console.error('[Kart] Kunne ikke hente skipsinformasjon:', failure)
    }
  }

  function closeShipPanel(): void {
    infoGeneration++
    panelOpen.value = false
    trackMode.value = false
    hooks.onClose?.()
    track.clearPastTrack()
  }

  state.hooks.closePanel.add(closeShipPanel)

  function toggleTrackMode(): void {
    if (trackMode.value) {
      trackMode.value = false
      track.clearPastTrack()
    } else {
      trackMode.value = true
      void track.loadPastTrack()
    }
  }

  return {
    selectedShip,
    shipInfo,
    panelOpen,
    trackMode,
    view,
    track,
    openShipPanel,
    closeShipPanel,
    toggleTrackMode,
  }
}

export type ShipPanel = ReturnType<typeof useShipPanel>
