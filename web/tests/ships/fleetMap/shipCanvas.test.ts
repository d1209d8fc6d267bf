// The all-ships canvas: the hit grid (near an arrow hits it, between arrows misses, the arrow drawn last wins) and
// the canvas layer on a real Leaflet map in jsdom, whose hover, click and right-click reach the page's hooks with the
// same payloads as a marker's.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import L from 'leaflet'
import { ShipHitGrid } from '@/features/ships/fleetMap/shipHitGrid'
import { HIT_RADIUS, headingStep } from '@/features/ships/fleetMap/shipCanvasLayer'
import { createFleetMapState, type FleetMapState, type ShipMarkerEvent } from '@/features/ships/fleetMap/fleetMapState'
import { useShipMarkers } from '@/features/ships/fleetMap/useShipMarkers'
import { placeShipArrow } from '@/features/ships/fleetMap/manualPosition'
import type { ShipPosition } from '@/features/ships/fleetMap/fleetPositions'

describe('ShipHitGrid', () => {
  // Arrows drawn in this order: 0 and 1 overlap (1 on top), 2 stands alone across a cell edge, 3 far away.
  const arrows: [number, number][] = [
    [100, 100],
    [106, 100],
    [160, 40],
    [900, 700],
  ]
  const grid = new ShipHitGrid(2 * HIT_RADIUS)
  for (const [x, y] of arrows) grid.add(x, y)

  it.each([
    ['on an arrow alone', 160, 40, 2],
    ['just inside the radius', 160 + HIT_RADIUS, 40, 2],
    ['just outside the radius', 160 + HIT_RADIUS + 1, 40, -1],
    ['diagonally outside though inside the square', 160 + 9, 40 + 9, -1],
    ['where two overlap: the one drawn last', 103, 100, 1],
    ['near only the lower one', 92, 100, 0],
    ['between arrows', 130, 70, -1],
    ['far from all', 500, 500, -1],
    ['on the far one', 899, 701, 3],
  ])('%s', (_case, x, y, expected) => {
    expect(grid.hit(x, y, HIT_RADIUS)).toBe(expected)
  })

  it('forgets the arrows of the drawing before', () => {
    const again = new ShipHitGrid(20)
    again.add(10, 10)
    again.clear()
    expect(again.hit(10, 10, HIT_RADIUS)).toBe(-1)
    expect(again.add(50, 50)).toBe(0)
  })

  it.each([
    [0, 0],
    [2.4, 0],
    [2.6, 1],
    [357.6, 0],
    [-5, 71],
    [725, 1],
  ])('heading %s° is drawn with the picture of step %s', (heading, step) => {
    expect(headingStep(heading)).toBe(step)
  })
})

describe('the all-ships canvas layer', () => {
  const fresh = '2026-08-13 07:00:00'
  const rows = (): ShipPosition[] => [
    { ship_id: 1, mmsi: 1, name: 'Østbris', latitude: 60, longitude: 10, trueHeading: 10, msgtime: fresh },
    { ship_id: 2, mmsi: 2, name: '<b>Sjøen</b>', latitude: 60, longitude: 12, trueHeading: 20, msgtime: fresh },
    { ship_id: 3, mmsi: 3, name: 'Uten posisjon', latitude: null, longitude: null, trueHeading: 0, msgtime: fresh },
  ]
  let state: FleetMapState
  let markers: ReturnType<typeof useShipMarkers>
  let element: HTMLElement
  const seen: [string, ShipMarkerEvent][] = []

  beforeEach(() => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null)
    state = createFleetMapState({ request: () => 0, cancel: () => {} })
    state.L = L
    element = document.createElement('div')
    Object.defineProperty(element, 'clientWidth', { value: 800 })
    Object.defineProperty(element, 'clientHeight', { value: 600 })
    document.body.append(element)
    state.map.value = L.map(element).setView([60, 11], 6)
    markers = useShipMarkers(state, { openShipPage: vi.fn(), shipPageHref: () => '#', clearFocus: vi.fn() })
    seen.length = 0
    state.hooks.shipClick.add((event) => seen.push(['click', event]))
    state.hooks.shipContextMenu.add((event) => seen.push(['menu', event]))
    state.hooks.shipHover.add((event) => seen.push(['hover', event]))
    state.mode.value = 'all'
    state.recentOnly.value = false
    state.allRows = rows()
    markers.redrawMarkers()
  })

  afterEach(() => {
    markers.removeAll()
    state.map.value?.remove()
    element.remove()
    vi.restoreAllMocks()
  })

  const canvas = () => element.querySelector<HTMLCanvasElement>('canvas.zelmo-ship-canvas')
  /** A mouse event on the canvas `dx` pixels right of where the ship at (lat, lng) is drawn. */
  const pointer = (type: string, lat: number, lng: number, dx = 0) => {
    const at = state.map.value!.latLngToContainerPoint([lat, lng])
    const event = new MouseEvent(type, { clientX: at.x + dx, clientY: at.y, bubbles: true, cancelable: true })
    canvas()!.dispatchEvent(event)
    return event
  }

  it('draws the ships with a position on one canvas instead of markers', () => {
    expect(canvas()?.dataset).toMatchObject({ ships: '2', drawn: '2' })
    expect(element.querySelectorAll('.zelmo-ship-marker')).toHaveLength(0)
    expect(state.entries).toHaveLength(0)
  })

  it('hands hover, click and right-click on an arrow to the hooks, and nothing between arrows', () => {
    pointer('mousemove', 60, 11)
    pointer('click', 60, 11)
    expect(seen).toEqual([])
    pointer('mousemove', 60, 12, 4)
    const tooltip = element.querySelector('.leaflet-tooltip')!
    expect(tooltip.querySelector('b')!.textContent).toBe('<b>Sjøen</b>')
    pointer('click', 60, 12, -4)
    const menu = pointer('contextmenu', 60, 10)
    expect(menu.defaultPrevented).toBe(true)
    expect(seen.map(([kind, event]) => [kind, event.ship.ship_id, event.entry, event.focused])).toEqual([
      ['hover', 2, null, false],
      ['click', 2, null, false],
      ['menu', 1, null, false],
    ])
    expect(seen[2][1].originalEvent).toBe(menu)
    pointer('mousemove', 60, 11)
    expect(element.querySelector('.leaflet-tooltip')).toBeNull()
  })

  it('moves a saved manual position at once and goes away in the own fleet mode', () => {
    const row = state.allRows[0]
    row.latitude = 61
    row.longitude = 10
    placeShipArrow(state, row, 90)
    expect(state.shipCanvas!.shipOfMmsi(1)).toMatchObject({ lat: 61, lng: 10, heading: 90, stale: false })
    state.mode.value = 'own'
    markers.redrawMarkers()
    expect(canvas()).toBeNull()
  })
})
