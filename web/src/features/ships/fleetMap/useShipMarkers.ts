// The fleet map's markers: one arrow per visible ship (with its hover tooltip, click and right-click), the name
// labels from zoom 10 (the all-ships mode draws its arrows and labels on one canvas layer instead), the yard badges, the focused ship's larger yellow arrow with its label, and the glide of an
// arrow to its new position on animation frames.
import type * as Leaflet from 'leaflet'
import type { ShipInfo } from '../shipInfo'
import {
  formatAge,
  isStalePosition,
  LABEL_MIN_ZOOM,
  MOVE_DURATION_MS,
  interimPoint,
  mmsiText,
  shipHeading,
  shipIdText,
  shipLatLng,
  yardLatLng,
  type LatLngPoint,
  type ShipPosition,
  type YardPosition,
} from './fleetPositions'
import {
  currentVisibleShips,
  indexEntry,
  type FleetMapState,
  type ShipMarkerEntry,
  type ShipMarkerEvent,
} from './fleetMapState'
import { shipIcon, shipLabelIcon, shipTooltipHtml, yardIcon, yardTooltipHtml } from './shipIcons'
import { createShipCanvasLayer, type CanvasShip, type ShipCanvasLayer } from './shipCanvasLayer'

export interface ShipMarkerOptions {
  /** Opens the ship page of `ship_id` (a plain left click on "Åpne skipsside"). */
  openShipPage: (shipId: string) => void
  /** The href of the ship page of `ship_id`. */
  shipPageHref: (shipId: string) => string
  /** "Fjern valg": the address loses its `shipId`. */
  clearFocus: () => void
}

function leafletOf(state: FleetMapState): typeof Leaflet {
  if (!state.L) throw new Error('Kartet er ikke lastet.')
  return state.L
}

function markerEvent(
  ship: ShipPosition,
  entry: ShipMarkerEntry | null,
  focused: boolean,
  event: Leaflet.LeafletMouseEvent | undefined,
): ShipMarkerEvent {
  const original = (event?.originalEvent as MouseEvent | undefined) ?? null
  return { ship, entry, focused, x: original?.clientX ?? 0, y: original?.clientY ?? 0, originalEvent: original }
}

export function useShipMarkers(state: FleetMapState, options: ShipMarkerOptions) {
  const isFocused = (ship: ShipPosition | ShipInfo) =>
    state.focusedShip.value !== null && shipIdText(ship) === shipIdText(state.focusedShip.value)

  /** The focused label, built from text nodes: caption, name, age, ship page link, "Fjern valg" and "×". */
  function focusedLabel(L: typeof Leaflet, ship: ShipInfo, marker: Leaflet.Marker): HTMLElement {
    const box = document.createElement('div')
    box.className = 'focused-ship-label'
    const line = (className: string, text: string, tag = 'div') => {
      const el = document.createElement(tag)
      el.className = className
      el.textContent = text
      box.append(el)
      return el
    }
    line('focused-ship-caption', 'Valgt skip')
    line('focused-ship-name', typeof ship.name === 'string' && ship.name !== '' ? ship.name : 'Ukjent skip', 'strong')
    const age = formatAge(ship.msgtime)
    line('focused-ship-age', age ? `Oppdatert ${age}` : 'Oppdatert på ukjent tidspunkt')
    const actions = document.createElement('div')
    actions.className = 'focused-ship-actions'
    const link = document.createElement('a')
    link.textContent = 'Åpne skipsside'
    link.href = options.shipPageHref(shipIdText(ship))
    link.addEventListener('click', (event) => {
      if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return
      event.preventDefault()
      options.openShipPage(shipIdText(ship))
    })
    const clear = document.createElement('button')
    clear.type = 'button'
    clear.textContent = 'Fjern valg'
    clear.addEventListener('click', () => options.clearFocus())
    actions.append(link, clear)
    box.append(actions)
    const close = document.createElement('button')
    close.type = 'button'
    close.className = 'focused-ship-close'
    close.textContent = '×'
    close.title = 'Skjul etikett'
    close.setAttribute('aria-label', 'Skjul etikett')
    close.addEventListener('click', () => {
      state.focusedLabelShown.value = false
      marker.unbindTooltip()
      ;(marker.getElement() as HTMLElement | undefined)?.focus()
    })
    box.prepend(close)
    L.DomEvent.disableClickPropagation(box)
    L.DomEvent.disableScrollPropagation(box)
    return box
  }

  function bindFocusedLabel(L: typeof Leaflet, ship: ShipInfo, marker: Leaflet.Marker): void {
    marker
      .bindTooltip(focusedLabel(L, ship, marker), {
        permanent: true,
        interactive: true,
        direction: 'top',
        offset: [0, -12],
        className: 'focused-ship-tooltip',
      })
      .openTooltip()
  }

  /** A ship's arrow with its events; none without a position. */
  function createShipMarker(ship: ShipPosition | ShipInfo, focused: boolean): ShipMarkerEntry | null {
    const L = leafletOf(state)
    const position = shipLatLng(ship as ShipPosition)
    if (!position) return null
    const marker = L.marker([position.lat, position.lng], {
      icon: shipIcon(L, shipHeading(ship as ShipPosition), isStalePosition(ship.msgtime), focused),
      riseOnHover: true,
      zIndexOffset: focused ? 1000 : 0,
    })
    const entry: ShipMarkerEntry = { ship: ship as ShipPosition, marker, label: null, animationFrame: null }
    // Markers are in the keyboard order: the arrow is named by its ship.
    marker.on('add', () =>
      marker
        .getElement()
        ?.setAttribute('aria-label', typeof ship.name === 'string' && ship.name ? ship.name : 'Ukjent skip'),
    )
    if (!focused) {
      marker.bindTooltip(shipTooltipHtml(ship.name, formatAge(ship.msgtime)), {
        direction: 'top',
        offset: [0, -12],
      })
      marker.on('click', (event) => state.hooks.shipClick.run(markerEvent(entry.ship, entry, false, event)))
    } else {
      if (state.focusedLabelShown.value) bindFocusedLabel(L, ship as ShipInfo, marker)
      marker.on('click', () => {
        state.focusedLabelShown.value = true
        if (!marker.getTooltip()) bindFocusedLabel(L, ship as ShipInfo, marker)
        else marker.openTooltip()
      })
    }
    marker.on('contextmenu', (event) => {
      L.DomEvent.preventDefault(event.originalEvent)
      state.hooks.shipContextMenu.run(markerEvent(entry.ship, focused ? null : entry, focused, event))
    })
    marker.on('mouseover', (event) =>
      state.hooks.shipHover.run(markerEvent(entry.ship, focused ? null : entry, focused, event)),
    )
    return entry
  }

  function createYardMarker(yard: YardPosition): Leaflet.Marker | null {
    const L = leafletOf(state)
    const position = yardLatLng(yard)
    if (!position) return null
    return L.marker([position.lat, position.lng], { icon: yardIcon(L), riseOnHover: true }).bindTooltip(
      yardTooltipHtml(yard.name),
      { permanent: true, direction: 'right', offset: [8, 0], className: 'yard-label' },
    )
  }

  function removeLabel(entry: ShipMarkerEntry): void {
    entry.label?.remove()
    entry.label = null
  }

  /** Takes one entry off the map (pending move cancelled) and out of the lists. */
  function removeEntry(entry: ShipMarkerEntry): void {
    if (entry.animationFrame !== null) state.frames.cancel(entry.animationFrame)
    entry.animationFrame = null
    removeLabel(entry)
    entry.marker.remove()
    const at = state.entries.indexOf(entry)
    if (at >= 0) state.entries.splice(at, 1)
    const key = mmsiText(entry.ship)
    if (state.entriesByMmsi.get(key) === entry) state.entriesByMmsi.delete(key)
  }

  /** A new arrow for a ship of the lists, on the map at once (no animation); none without a position. */
  function addShipEntry(ship: ShipPosition): ShipMarkerEntry | null {
    const map = state.map.value
    if (!map) return null
    const entry = createShipMarker(ship, false)
    if (!entry) return null
    entry.marker.addTo(map)
    state.entries.push(entry)
    indexEntry(state, entry)
    return entry
  }

  function updateShipLabels(): void {
    const map = state.map.value
    const L = state.L
    if (!map || !L || !state.showShips.value) return
    if (map.getZoom() < LABEL_MIN_ZOOM) {
      for (const entry of state.entries) removeLabel(entry)
      return
    }
    for (const entry of state.entries) {
      if (entry.label) continue
      entry.label = L.marker(entry.marker.getLatLng(), {
        icon: shipLabelIcon(L, entry.ship.name, isStalePosition(entry.ship.msgtime)),
        interactive: false,
        keyboard: false,
      }).addTo(map)
    }
  }

  function removeFocusedMarker(): void {
    state.focusedMarker?.remove()
    state.focusedMarker = null
  }

  /** The focused ship's arrow drawn anew (or taken away when no ship is focused). */
  function recreateFocusedMarker(): void {
    removeFocusedMarker()
    const map = state.map.value
    const ship = state.focusedShip.value
    if (!map || !ship) return
    const entry = createShipMarker(ship, true)
    if (entry) state.focusedMarker = entry.marker.addTo(map)
  }

  function canvasEvent(ship: CanvasShip, event: MouseEvent): ShipMarkerEvent {
    return { ship: ship.ship, entry: null, focused: false, x: event.clientX, y: event.clientY, originalEvent: event }
  }

  function shipCanvas(L: typeof Leaflet): ShipCanvasLayer {
    state.shipCanvas ??= createShipCanvasLayer(L, {
      click: (ship, event) => state.hooks.shipClick.run(canvasEvent(ship, event)),
      contextMenu: (ship, event) => state.hooks.shipContextMenu.run(canvasEvent(ship, event)),
      hover: (ship, event) => state.hooks.shipHover.run(canvasEvent(ship, event)),
      tooltipHtml: (ship) => shipTooltipHtml(ship.ship.name, formatAge(ship.ship.msgtime)),
    })
    return state.shipCanvas
  }

  /** The all-ships mode's arrows, all on the canvas (the focused ship keeps its own marker). */
  function drawCanvasShips(map: Leaflet.Map, ships: ShipPosition[]): void {
    const list: CanvasShip[] = []
    for (const ship of ships) {
      if (isFocused(ship)) continue
      const at = shipLatLng(ship)
      if (at)
        list.push({ ship, lat: at.lat, lng: at.lng, heading: shipHeading(ship), stale: isStalePosition(ship.msgtime) })
    }
    const layer = shipCanvas(leafletOf(state))
    layer.setShips(list)
    if (!map.hasLayer(layer)) layer.addTo(map)
  }

  function removeShipCanvas(): void {
    state.shipCanvas?.setShips([])
    state.shipCanvas?.remove()
  }

  function redrawMarkers(): void {
    const map = state.map.value
    if (!map) return
    const started = performance.now()
    for (const entry of state.entries) {
      if (entry.animationFrame !== null) state.frames.cancel(entry.animationFrame)
      entry.animationFrame = null
      removeLabel(entry)
      entry.marker.remove()
    }
    state.entries.length = 0
    state.entriesByMmsi.clear()
    for (const marker of state.yardMarkers) marker.remove()
    state.yardMarkers.length = 0
    const onCanvas = state.showShips.value && state.mode.value === 'all'
    if (onCanvas) drawCanvasShips(map, currentVisibleShips(state))
    else removeShipCanvas()
    if (state.showShips.value && !onCanvas) {
      for (const ship of currentVisibleShips(state)) {
        if (isFocused(ship)) continue
        addShipEntry(ship)
      }
    }
    recreateFocusedMarker()
    if (state.showYards.value) {
      for (const yard of state.yards) {
        const marker = createYardMarker(yard)
        if (marker) state.yardMarkers.push(marker.addTo(map))
      }
    }
    updateShipLabels()
    // Seen in the browser's performance timeline (and read by the map's benchmark).
    const ships = state.entries.length + (onCanvas ? (state.shipCanvas?.shipCount ?? 0) : 0)
    performance.measure?.('fleet-map redraw', { start: started, detail: { ships } })
  }

  /** Glides the arrow (and its label) from where it is now to `target` over `duration` ms, easeInOutQuad. */
  function animateMarker(entry: ShipMarkerEntry, target: LatLngPoint, duration = MOVE_DURATION_MS): void {
    if (!entry.marker) return
    if (entry.animationFrame !== null) state.frames.cancel(entry.animationFrame)
    entry.animationFrame = null
    const current = entry.marker.getLatLng()
    const place = (point: LatLngPoint) => {
      entry.marker.setLatLng([point.lat, point.lng])
      entry.label?.setLatLng([point.lat, point.lng])
    }
    if (!Number.isFinite(current?.lat) || !Number.isFinite(current?.lng)) {
      place(target)
      return
    }
    const from = { lat: current.lat, lng: current.lng }
    let startedAt: number | null = null
    const step = (time: number) => {
      startedAt ??= time
      const elapsed = time - startedAt
      place(interimPoint(from, target, elapsed, duration))
      entry.animationFrame = elapsed < duration ? state.frames.request(step) : null
    }
    entry.animationFrame = state.frames.request(step)
  }

  /** After a poll changed a ship: glide to its new place, a fresh arrow and tooltip. */
  function showMovedShip(entry: ShipMarkerEntry, ship: ShipPosition): void {
    const L = leafletOf(state)
    entry.ship = ship
    const position = shipLatLng(ship)
    if (position) animateMarker(entry, position)
    entry.marker.setIcon(shipIcon(L, shipHeading(ship), isStalePosition(ship.msgtime), false))
    entry.marker.setTooltipContent(shipTooltipHtml(ship.name, formatAge(ship.msgtime)))
  }

  function removeAll(): void {
    for (const entry of state.entries.slice()) removeEntry(entry)
    for (const marker of state.yardMarkers) marker.remove()
    state.yardMarkers.length = 0
    removeFocusedMarker()
    removeShipCanvas()
  }

  return {
    createShipMarker,
    createYardMarker,
    addShipEntry,
    removeEntry,
    updateShipLabels,
    redrawMarkers,
    recreateFocusedMarker,
    removeFocusedMarker,
    animateMarker,
    showMovedShip,
    removeAll,
  }
}

export type ShipMarkers = ReturnType<typeof useShipMarkers>
