// The fleet map page put together: state, map, markers, focus, loading and polling, the fleet controls' mode and
// filter, and the page's life in its workspace tab (polling stops while the tab is hidden, resumes when it shows).
// The page's other tools (map search, ship panel, context menu, past track, manual position) take the returned
// `state` and hook into `state.hooks`.
import { computed, onActivated, onBeforeUnmount, onDeactivated, onMounted, nextTick, ref, watch, type Ref } from 'vue'
import { useRoute, useRouter } from 'vue-router'
import { shipLatLng } from './fleetPositions'
import { createFleetMapState, currentVisibleShips } from './fleetMapState'
import { storedMarkerChoices, useFleetMap } from './useFleetMap'
import { useFleetPolling } from './useFleetPolling'
import { useShipFocus } from './useShipFocus'
import { useShipMarkers } from './useShipMarkers'

export function useFleetMapPage(mapElement: Ref<HTMLElement | null>) {
  const route = useRoute()
  const router = useRouter()
  const state = createFleetMapState()
  const choices = storedMarkerChoices()
  state.showShips.value = choices.ships
  state.showYards.value = choices.yards

  const onMapRoute = () => route.name === 'map'
  const fleetMap = useFleetMap(state)
  const markers = useShipMarkers(state, {
    openShipPage: (shipId) => void router.push({ name: 'ship', params: { shipid: shipId } }),
    shipPageHref: (shipId) => router.resolve({ name: 'ship', params: { shipid: shipId } }).href,
    clearFocus: () => {
      const { shipId: _dropped, ...query } = route.query
      void router.replace({ name: 'map', query })
    },
  })
  const focus = useShipFocus(state, markers, {
    routeName: () => route.name,
    queryShipId: () => route.query.shipId,
  })
  const polling = useFleetPolling(state, markers, {
    onMapRoute,
    afterPoll: () => void focus.focusShipFromQuery(false),
  })

  /** The unticking of "Posisjon siste 24 timer" waits for this dialog's answer. */
  const filterDialogOpen = ref(false)

  const shipsWithPosition = computed(() => {
    void state.rowsVersion.value
    return currentVisibleShips(state).filter((ship) => shipLatLng(ship) !== null).length
  })

  function askToShowAllAges(): void {
    filterDialogOpen.value = true
  }
  function answerShowAllAges(showAll: boolean): void {
    if (showAll && state.mode.value === 'all') state.recentOnly.value = false
    filterDialogOpen.value = false
  }

  watch(state.mode, () => {
    state.recentOnly.value = true
    filterDialogOpen.value = false
    if (!state.ready.value) return
    state.hooks.closePanel.run()
    markers.redrawMarkers()
    void polling.reloadShips()
  })
  watch(state.recentOnly, () => {
    if (state.mode.value === 'all' && state.ready.value) markers.redrawMarkers()
  })
  watch(
    () => [route.name, route.query.shipId],
    () => {
      if (state.ready.value && onMapRoute()) void focus.focusShipFromQuery(true)
    },
  )

  let unmounted = false
  onMounted(async () => {
    try {
      await fleetMap.buildMap(mapElement.value, () => markers.updateShipLabels())
      if (unmounted) return
      await Promise.all([polling.loadShipPositions(), polling.loadYards()])
      if (unmounted) return
      markers.redrawMarkers()
      state.ready.value = true
      void focus.focusShipFromQuery(true)
      state.lastUpdateAt.value = Date.now()
      polling.startPolling()
    } catch (error) {
      console.error('[Kart] Oppstart feilet:', error)
      if (!unmounted) state.loadError.value = (error instanceof Error && error.message) || 'Kunne ikke starte kartet.'
    }
  })

  let firstActivation = true
  onActivated(async () => {
    // The first activation comes with the mount, which starts everything itself.
    if (firstActivation) {
      firstActivation = false
      return
    }
    if (!state.ready.value) return
    await nextTick()
    if (unmounted) return
    state.map.value?.invalidateSize()
    void focus.focusShipFromQuery(true)
    if (onMapRoute()) polling.startPolling()
  })
  onDeactivated(() => {
    state.focusGeneration++
    polling.stopPolling()
    state.hooks.deactivated.run()
  })
  onBeforeUnmount(() => {
    unmounted = true
    state.loadGeneration++
    state.focusGeneration++
    state.ready.value = false
    markers.removeFocusedMarker()
    polling.stopPolling()
    state.hooks.unmounting.run()
    markers.removeAll()
    fleetMap.destroyMap()
  })

  return {
    state,
    markers,
    focus,
    polling,
    fleetMap,
    filterDialogOpen,
    shipsWithPosition,
    askToShowAllAges,
    answerShowAllAges,
  }
}

export type FleetMapPage = ReturnType<typeof useFleetMapPage>
