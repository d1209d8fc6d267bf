// Loading and live polling of the fleet map: the full loads of the own fleet or of every ship, the yards, the
// 10-second poll of the own fleet with its countdown, and the merge of each poll into the rows and arrows in place.
import { fetchShipPositions, fetchYards, pollShipPositions } from './fleetClient'
import {
  mergePollRows,
  pollCountdown,
  POLL_PERIOD_MS,
  POLL_SECONDS,
  shipIdText,
  type ShipPosition,
} from './fleetPositions'
import { entryOfMmsi, type FleetMapState } from './fleetMapState'
import type { ShipMarkers } from './useShipMarkers'

export interface FleetPollingOptions {
  /** True while the tab's route is the map's. */
  onMapRoute: () => boolean
  /** Runs after every applied poll: the focused ship is fetched again, without recentring. */
  afterPoll: () => void
  now?: () => number
}

export function useFleetPolling(state: FleetMapState, markers: ShipMarkers, options: FleetPollingOptions) {
  const now = options.now ?? Date.now
  let pollTimer: ReturnType<typeof setInterval> | null = null
  let tickTimer: ReturnType<typeof setInterval> | null = null

  async function loadShipPositions(): Promise<void> {
    const generation = ++state.loadGeneration
    const mode = state.mode.value
    state.loading.value = true
    state.loadError.value = ''
    try {
      const rows = await fetchShipPositions(mode)
      if (generation !== state.loadGeneration) return
      if (mode === 'all') state.allRows = rows
      else state.ownRows = rows
      state.lastUpdateAt.value = now()
      state.rowsVersion.value++
    } catch (error) {
      console.error('[Kart] Kunne ikke hente skip:', error)
      if (generation === state.loadGeneration)
        state.loadError.value = (error instanceof Error && error.message) || 'Kunne ikke hente skip.'
    } finally {
      if (generation === state.loadGeneration) state.loading.value = false
    }
  }

  async function loadYards(): Promise<void> {
    try {
      state.yards = await fetchYards()
      state.rowsVersion.value++
    } catch (error) {
      console.error('[Kart] Kunne ikke hente verft:', error)
    }
  }

  function stopPolling(): void {
    if (pollTimer !== null) clearInterval(pollTimer)
    if (tickTimer !== null) clearInterval(tickTimer)
    pollTimer = tickTimer = null
  }

  function startPolling(): void {
    stopPolling()
    if (state.mode.value === 'all' || state.loading.value) return
    state.countdown.value = POLL_SECONDS
    state.progress.value = 0
    pollTimer = setInterval(() => void pollOwnFleet(), POLL_PERIOD_MS)
    tickTimer = setInterval(() => {
      state.countdown.value = pollCountdown(now(), state.lastUpdateAt.value)
      state.progress.value = POLL_SECONDS - state.countdown.value
    }, 1000)
  }

  /** Merges one reply of the own fleet into the rows and arrows (exposed for the tests). */
  function applyPoll(reply: ShipPosition[]): void {
    state.lastUpdateAt.value = now()
    const focusedId = shipIdText(state.focusedShip.value)
    const isFocused = (ship: ShipPosition) => focusedId !== '' && shipIdText(ship) === focusedId
    const merge = mergePollRows(state.ownRows, reply)
    for (const ship of merge.added) {
      if (state.showShips.value && !isFocused(ship)) markers.addShipEntry(ship)
    }
    for (const ship of merge.moved) {
      const entry = entryOfMmsi(state, ship.mmsi)
      if (entry) markers.showMovedShip(entry, ship)
    }
    for (const ship of merge.removed) {
      const entry = entryOfMmsi(state, ship.mmsi)
      if (entry && entry.ship === ship) markers.removeEntry(entry)
    }
    state.rowsVersion.value++
    markers.updateShipLabels()
  }

  const allShipsMode = () => state.mode.value === 'all'

  async function pollOwnFleet(): Promise<void> {
    if (allShipsMode() || state.loading.value) return
    const generation = state.loadGeneration
    let reply: ShipPosition[] | null
    try {
      reply = await pollShipPositions()
    } catch (error) {
      console.error('[Kart] Oppdatering av posisjoner feilet:', error)
      return
    }
    if (generation !== state.loadGeneration || allShipsMode() || reply === null) return
    applyPoll(reply)
    options.afterPoll()
  }

  async function reloadShips(): Promise<void> {
    stopPolling()
    const mode = state.mode.value
    await loadShipPositions()
    if (mode !== state.mode.value || state.loading.value || !state.ready.value) return
    markers.redrawMarkers()
    if (options.onMapRoute()) startPolling()
  }

  return { loadShipPositions, loadYards, startPolling, stopPolling, pollOwnFleet, applyPoll, reloadShips }
}

export type FleetPolling = ReturnType<typeof useFleetPolling>
