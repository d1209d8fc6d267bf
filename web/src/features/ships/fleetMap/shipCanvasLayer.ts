// The all-ships mode's arrows on one canvas: thousands of ships cost one drawing per view change instead of one DOM
// element each. The canvas sits in the overlay pane a little larger than the view (so short pans need no redraw),
// follows the zoom animation like Leaflet's own vector canvas, and is drawn anew when the map comes to rest, when the
// view leaves the drawn area during a pan, and when the ships change. Arrows are pre-rendered pictures per heading
// step and colour. The pointer finds its arrow through a grid of the drawn screen positions: hover shows the name
// tooltip, a click and a right-click go to the page's tools like a marker's would.
import type * as Leaflet from 'leaflet'
import { LABEL_MIN_ZOOM, mmsiText, type ShipPosition } from './fleetPositions'
import { ARROW_STROKE, FRESH_FILL, STALE_FILL, shipArrowStyle } from './shipIcons'
import { ShipHitGrid } from './shipHitGrid'

/** One ship on the canvas: its row, where it is drawn and how. */
export interface CanvasShip {
  ship: ShipPosition
  lat: number
  lng: number
  heading: number
  stale: boolean
  /** The place projected at zoom 0, kept while `lat` and `lng` stay the same (the canvas fills these in). */
  projected?: { lat: number; lng: number; x: number; y: number }
}

export interface ShipCanvasHandlers {
  click: (ship: CanvasShip, event: MouseEvent) => void
  contextMenu: (ship: CanvasShip, event: MouseEvent) => void
  hover: (ship: CanvasShip, event: MouseEvent) => void
  /** The hover tooltip's markup (escaped). */
  tooltipHtml: (ship: CanvasShip) => string
}

/** Headings are drawn in steps of 5°. */
export const HEADING_STEPS = 72
/** How far from an arrow's centre the pointer still hits it: half the arrow's length. */
export const HIT_RADIUS = 11
/** The canvas reaches this share of the view's size beyond each edge. */
const PADDING = 0.25

export function headingStep(heading: number): number {
  const step = Math.round((((heading % 360) + 360) % 360) / (360 / HEADING_STEPS))
  return step % HEADING_STEPS
}

function arrowSprite(step: number, stale: boolean, ratio: number): HTMLCanvasElement | null {
  const style = shipArrowStyle(stale, false)
  const side = Math.ceil(Math.hypot(style.width, style.height)) + 2
  const sprite = document.createElement('canvas')
  sprite.width = sprite.height = Math.ceil(side * ratio)
  const ctx = sprite.getContext('2d')
  if (!ctx) return null
  const { width: w, height: h } = style
  ctx.scale(ratio, ratio)
  ctx.translate(side / 2, side / 2)
  ctx.rotate((step * (360 / HEADING_STEPS) * Math.PI) / 180)
  ctx.translate(-w / 2, -h / 2)
  ctx.beginPath()
  ctx.moveTo(0, h)
  ctx.lineTo(w / 2, 0)
  ctx.lineTo(w, h)
  ctx.lineTo(w / 2, h * 0.67)
  ctx.closePath()
  ctx.fillStyle = stale ? STALE_FILL : FRESH_FILL
  ctx.fill()
  ctx.lineWidth = 0.8
  ctx.strokeStyle = ARROW_STROKE
  ctx.stroke()
  return sprite
}

export type ShipCanvasLayer = ReturnType<typeof createShipCanvasLayer>

export function createShipCanvasLayer(L: typeof Leaflet, handlers: ShipCanvasHandlers) {
  class ShipCanvas extends L.Layer {
    private canvas: HTMLCanvasElement | null = null
    private ctx: CanvasRenderingContext2D | null = null
    private ships: CanvasShip[] = []
    private drawn: CanvasShip[] = []
    private readonly grid = new ShipHitGrid(2 * HIT_RADIUS)
    private bounds: Leaflet.Bounds | null = null
    private center: Leaflet.LatLng | null = null
    private zoom = 0
    private sprites = new Map<number, HTMLCanvasElement | null>()
    private spriteRatio = 1
    private frame: number | null = null
    private hovered: CanvasShip | null = null
    private tooltip: Leaflet.Tooltip | null = null

    /** The ships to draw, bottom first; drawn at once when on a map. */
    setShips(ships: CanvasShip[]): void {
      this.ships = ships
      this.clearHover()
      if (this._map) this.update()
    }

    /** The ship of this MMSI on the canvas (change it, then `redraw`). */
    shipOfMmsi(mmsi: unknown): CanvasShip | undefined {
      const key = mmsi === null || mmsi === undefined ? '' : String(mmsi)
      return this.ships.find((entry) => mmsiText(entry.ship) === key)
    }

    get shipCount(): number {
      return this.ships.length
    }

    get element(): HTMLCanvasElement | null {
      return this.canvas
    }

    override onAdd(map: Leaflet.Map): this {
      if (!this.canvas) {
        const canvas = document.createElement('canvas')
        canvas.className = 'zelmo-ship-canvas leaflet-zoom-animated'
        canvas.addEventListener('mousemove', this.onMouseMove)
        canvas.addEventListener('mouseout', this.clearHover)
        canvas.addEventListener('click', this.onClick)
        canvas.addEventListener('contextmenu', this.onContextMenu)
        this.canvas = canvas
        this.ctx = canvas.getContext('2d')
      }
      map.getPane('overlayPane')!.appendChild(this.canvas)
      this.update()
      return this
    }

    override onRemove(): this {
      this.clearHover()
      if (this.frame !== null) cancelAnimationFrame(this.frame)
      this.frame = null
      this.canvas?.remove()
      this.bounds = null
      return this
    }

    override getEvents(): { [name: string]: Leaflet.LeafletEventHandlerFn } {
      const events: { [name: string]: Leaflet.LeafletEventHandlerFn } = {
        viewreset: () => this.update(),
        moveend: () => this.update(),
        resize: () => this.update(),
        zoom: () => this.updateTransform(this._map.getCenter(), this._map.getZoom()),
        move: () => this.followPan(),
        zoomstart: () => this.clearHover(),
      }
      if ((this as unknown as { _zoomAnimated: boolean })._zoomAnimated)
        events.zoomanim = ((event: Leaflet.ZoomAnimEvent) =>
          this.updateTransform(event.center, event.zoom)) as Leaflet.LeafletEventHandlerFn
      return events
    }

    /** Draws anew on the next frame (several changes in one frame draw once). */
    redraw(): void {
      if (!this._map || this.frame !== null) return
      this.frame = requestAnimationFrame(() => {
        this.frame = null
        if (this._map) this.update()
      })
    }

    /** The canvas placed over the view with its margin, sized, and every ship in it drawn. */
    update(): void {
      const map = this._map as (Leaflet.Map & { _animatingZoom?: boolean }) | undefined
      const canvas = this.canvas
      if (!map || !canvas || (map._animatingZoom && this.bounds)) return
      const size = map.getSize()
      const min = map.containerPointToLayerPoint(size.multiplyBy(-PADDING)).round()
      this.bounds = L.bounds(min, min.add(size.multiplyBy(1 + 2 * PADDING)).round())
      this.center = map.getCenter()
      this.zoom = map.getZoom()
      const extent = this.bounds.getSize()
      const ratio = window.devicePixelRatio || 1
      L.DomUtil.setPosition(canvas, min)
      canvas.width = Math.round(extent.x * ratio)
      canvas.height = Math.round(extent.y * ratio)
      canvas.style.width = `${extent.x}px`
      canvas.style.height = `${extent.y}px`
      this.draw(map, min, extent, ratio)
    }

    private sprite(heading: number, stale: boolean, ratio: number): HTMLCanvasElement | null {
      if (ratio !== this.spriteRatio) {
        this.sprites.clear()
        this.spriteRatio = ratio
      }
      const key = headingStep(heading) * 2 + (stale ? 1 : 0)
      let sprite = this.sprites.get(key)
      if (sprite === undefined) {
        sprite = arrowSprite(headingStep(heading), stale, ratio)
        this.sprites.set(key, sprite)
      }
      return sprite
    }

    private draw(map: Leaflet.Map, min: Leaflet.Point, extent: Leaflet.Point, ratio: number): void {
      const ctx = this.ctx
      this.grid.clear()
      this.drawn = []
      const labels = this.zoom >= LABEL_MIN_ZOOM
      const started = performance.now()
      const origin = map.getPixelOrigin()
      const reach = HIT_RADIUS + 4
      const points: { x: number; y: number; ship: CanvasShip }[] = []
      // The map's projection scales linearly with the zoom: each ship is projected once, at zoom 0, and the drawing
      // only scales and shifts that point.
      const scale = map.options.crs!.scale(this.zoom) / map.options.crs!.scale(0)
      const dx = origin.x + min.x
      const dy = origin.y + min.y
      for (const ship of this.ships) {
        let p = ship.projected
        if (!p || p.lat !== ship.lat || p.lng !== ship.lng) {
          const at = map.project([ship.lat, ship.lng], 0)
          p = ship.projected = { lat: ship.lat, lng: ship.lng, x: at.x, y: at.y }
        }
        const x = Math.round(p.x * scale - dx)
        const y = Math.round(p.y * scale - dy)
        if (x < -reach || y < -reach || x > extent.x + reach || y > extent.y + reach) continue
        this.grid.add(x, y)
        this.drawn.push(ship)
        points.push({ x, y, ship })
      }
      this.canvas!.dataset.ships = String(this.ships.length)
      this.canvas!.dataset.drawn = String(this.drawn.length)
      if (ctx) this.paint(ctx, points, ratio, labels)
      // Seen in the browser's performance timeline (and read by the map's benchmark).
      performance.measure?.('fleet-map canvas', { start: started, detail: { drawn: this.drawn.length } })
    }

    private paint(
      ctx: CanvasRenderingContext2D,
      points: { x: number; y: number; ship: CanvasShip }[],
      ratio: number,
      labels: boolean,
    ): void {
      ctx.setTransform(1, 0, 0, 1, 0, 0)
      ctx.clearRect(0, 0, this.canvas!.width, this.canvas!.height)
      for (const { x, y, ship } of points) {
        const sprite = this.sprite(ship.heading, ship.stale, ratio)
        if (!sprite) continue
        const side = sprite.width
        ctx.drawImage(sprite, Math.round(x * ratio - side / 2), Math.round(y * ratio - side / 2))
      }
      if (!labels) return
      // The names below their arrows, as the own fleet's labels: bold 11 px with a dark halo.
      ctx.scale(ratio, ratio)
      ctx.font = `600 11px ${getComputedStyle(this.canvas!).fontFamily || 'sans-serif'}`
      ctx.textBaseline = 'top'
      ctx.lineJoin = 'round'
      ctx.lineWidth = 3
      ctx.strokeStyle = ARROW_STROKE
      for (const { x, y, ship } of points) {
        const name = typeof ship.ship.name === 'string' && ship.ship.name !== '' ? ship.ship.name : 'Ukjent'
        ctx.fillStyle = ship.stale ? STALE_FILL : FRESH_FILL
        ctx.strokeText(name, x - 24, y + 14)
        ctx.fillText(name, x - 24, y + 14)
      }
    }

    /** Follows Leaflet's zoom animation by scaling the drawn picture about the new view (as its vector canvas). */
    private updateTransform(center: Leaflet.LatLng, zoom: number): void {
      const map = this._map as Leaflet.Map & { _getNewPixelOrigin: (c: Leaflet.LatLng, z: number) => Leaflet.Point }
      if (!map || !this.canvas || !this.center) return
      const scale = map.getZoomScale(zoom, this.zoom)
      const viewHalf = map.getSize().multiplyBy(0.5 + PADDING)
      const topLeft = viewHalf
        .multiplyBy(-scale)
        .add(map.project(this.center, zoom))
        .subtract(map._getNewPixelOrigin(center, zoom))
      L.DomUtil.setTransform(this.canvas, topLeft, scale)
    }

    /** During a pan: draws anew once the view reaches beyond the drawn area. */
    private followPan(): void {
      const map = this._map
      if (!map || !this.bounds || this.frame !== null) return
      const size = map.getSize()
      const topLeft = map.containerPointToLayerPoint([0, 0])
      const bottomRight = topLeft.add(size)
      if (this.bounds.contains(topLeft) && this.bounds.contains(bottomRight)) return
      this.redraw()
    }

    private shipAt(event: MouseEvent): CanvasShip | null {
      const map = this._map
      if (!map || !this.bounds) return null
      const p = map.mouseEventToLayerPoint(event).subtract(this.bounds.min!)
      const index = this.grid.hit(p.x, p.y, HIT_RADIUS)
      return index >= 0 ? this.drawn[index] : null
    }

    private onMouseMove = (event: MouseEvent): void => {
      if ((this._map as Leaflet.Map & { _animatingZoom?: boolean })?._animatingZoom) return
      const ship = this.shipAt(event)
      if (ship === this.hovered) return
      this.clearHover()
      if (!ship || !this._map) return
      this.hovered = ship
      this.canvas!.style.cursor = 'pointer'
      this.tooltip = L.tooltip({ direction: 'top', offset: [0, -12] })
        .setLatLng([ship.lat, ship.lng])
        .setContent(handlers.tooltipHtml(ship))
      this._map.openTooltip(this.tooltip)
      handlers.hover(ship, event)
    }

    private clearHover = (): void => {
      this.hovered = null
      if (this.canvas) this.canvas.style.cursor = ''
      this.tooltip?.remove()
      this.tooltip = null
    }

    private onClick = (event: MouseEvent): void => {
      if ((this._map?.dragging as { moved?: () => boolean } | undefined)?.moved?.()) return
      const ship = this.shipAt(event)
      if (ship) handlers.click(ship, event)
    }

    private onContextMenu = (event: MouseEvent): void => {
      const ship = this.shipAt(event)
      if (!ship) return
      event.preventDefault()
      // The map's own right-click handling stays out of a ship's menu.
      event.stopPropagation()
      handlers.contextMenu(ship, event)
    }
  }
  return new ShipCanvas()
}
