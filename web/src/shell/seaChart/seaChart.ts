// Draws the animated sea chart on a canvas. With reduced motion it is a still picture, drawn only at start and
// after each resize, and asks for no animation frames at all. What does not move (grid, islands, routes, harbours,
// buoys, compass) is drawn once a size and palette into a layer of its own, which each frame copies: a frame then
// draws only the buoys' pulses, the wakes and the ships, and every page in front of the chart keeps its time. A frame
// makes no new objects (the palette is read only when it changes, positions are kept from the layout), so running
// for long adds no garbage for the page's collector to clear.
import { buoyColours, buoys, chartRoutes, harbours, islands, type Point } from './chartData'
import { holdWhileTyping } from '@/lib/typingHold'
import { layoutFleet, MAX_STEP_MS, moveShip, toPixels, WAKE_LIFETIME_S, type Lane, type Ship } from './fleet'
import { seaChartCovered, watchSeaChartCover } from './chartCover'
import { readPalette, watchPalette } from './palette'

const GRID_STEP = 110
const MAX_PIXEL_SCALE = 2
const COMPASS_RADIUS = 28

type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D

export interface SeaChartHandle {
  stop(): void
}

export function startSeaChart(canvas: HTMLCanvasElement | null, random: () => number = Math.random): SeaChartHandle {
  const ctx = canvas?.getContext('2d') ?? null
  if (!canvas || !ctx) return { stop() {} }
  const reducedMotion = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false

  let width = 0
  let height = 0
  let scale = 1
  let previous = performance.now()
  let frame = 0
  let lanes: Lane[] = []
  let buoyPoints: Point[] = []
  const ships: Ship[] = []
  let palette = readPalette()

  const px = ([x, y]: Point): Point => [x * width, y * height]

  // The still layer, at the canvas's pixel size; stale after a new size or palette.
  const still = typeof OffscreenCanvas === 'undefined' ? null : new OffscreenCanvas(1, 1)
  const stillCtx = still?.getContext('2d') ?? null
  let stillStale = true

  function layout(): void {
    const box = canvas!.getBoundingClientRect()
    width = box.width
    height = box.height
    scale = Math.min(MAX_PIXEL_SCALE, window.devicePixelRatio || 1)
    canvas!.width = Math.round(width * scale)
    canvas!.height = Math.round(height * scale)
    ctx!.setTransform(scale, 0, 0, scale, 0, 0)
    stillStale = true
    lanes = chartRoutes.map((route) => toPixels(route.points, width, height))
    buoyPoints = buoys.map((buoy) => px(buoy.at))
    layoutFleet(ships, width, lanes, random)
  }

  function polyline(c: Context2D, points: readonly Point[], close = false): void {
    c.beginPath()
    points.forEach(([x, y], i) => (i === 0 ? c.moveTo(x, y) : c.lineTo(x, y)))
    if (close) c.closePath()
  }

  function drawStillChart(c: Context2D, primary: string, muted: string): void {
    const glow = c.createRadialGradient(
      0.55 * width,
      0.45 * height,
      0,
      0.55 * width,
      0.45 * height,
      0.85 * Math.max(width, height),
    )
    glow.addColorStop(0, primary)
    glow.addColorStop(1, 'transparent')
    c.globalAlpha = 0.014
    c.fillStyle = glow
    c.fillRect(0, 0, width, height)

    c.strokeStyle = primary
    c.lineWidth = 0.5
    c.globalAlpha = 0.015
    c.beginPath()
    for (let x = 0; x <= width; x += GRID_STEP) {
      c.moveTo(x, 0)
      c.lineTo(x, height)
    }
    for (let y = 0; y <= height; y += GRID_STEP) {
      c.moveTo(0, y)
      c.lineTo(width, y)
    }
    c.stroke()
    c.globalAlpha = 0.025
    c.beginPath()
    for (let x = GRID_STEP; x < width; x += GRID_STEP) {
      for (let y = GRID_STEP; y < height; y += GRID_STEP) {
        c.moveTo(x - 3, y)
        c.lineTo(x + 3, y)
        c.moveTo(x, y - 3)
        c.lineTo(x, y + 3)
      }
    }
    c.stroke()

    for (const island of islands) {
      const outline = island.outline.map(px)
      const cx = outline.reduce((sum, p) => sum + p[0], 0) / outline.length
      const cy = outline.reduce((sum, p) => sum + p[1], 0) / outline.length
      c.lineWidth = 0.65
      island.scales.forEach((s, i) => {
        c.globalAlpha = 0.02 + 0.008 * i
        polyline(
          c,
          outline.map(([x, y]) => [cx + (x - cx) * s, cy + (y - cy) * s] as const),
          true,
        )
        c.stroke()
      })
      polyline(c, outline, true)
      c.fillStyle = muted
      c.globalAlpha = 0.17
      c.fill()
      c.lineWidth = 1.1
      c.globalAlpha = 0.12
      c.stroke()
    }

    c.fillStyle = primary
    chartRoutes.forEach((route, r) => {
      const lane = lanes[r]!
      c.setLineDash([8, 10])
      c.lineWidth = 0.9
      c.globalAlpha = route.opacity
      polyline(c, lane)
      c.stroke()
      c.setLineDash([])
      for (const [x, y] of lane.slice(1, -1)) {
        c.globalAlpha = 0.11
        c.beginPath()
        c.arc(x, y, 2.2, 0, Math.PI * 2)
        c.fill()
        c.globalAlpha = 0.025
        c.beginPath()
        c.arc(x, y, 5, 0, Math.PI * 2)
        c.stroke()
      }
    })

    c.lineWidth = 0.9
    for (const harbour of harbours) {
      const [x, y] = px(harbour.at)
      c.globalAlpha = 0.14
      c.beginPath()
      c.arc(x, y, 6, 0, Math.PI * 2)
      c.moveTo(x, y - 5)
      c.lineTo(x, y + 5)
      c.moveTo(x - 4, y + 1)
      c.lineTo(x + 4, y + 1)
      c.stroke()
      c.globalAlpha = 0.1
      c.font = '9px system-ui'
      c.fillText(harbour.name, x + 10, y + 3)
    }

    for (const buoy of buoys) {
      const [x, y] = px(buoy.at)
      const colour = buoyColours[buoy.kind]
      c.strokeStyle = colour
      c.fillStyle = colour
      c.lineWidth = 0.8
      c.globalAlpha = 0.18
      c.beginPath()
      c.arc(x, y, 4, 0, Math.PI * 2)
      c.stroke()
      c.globalAlpha = 0.45
      c.beginPath()
      c.arc(x, y, 1.7, 0, Math.PI * 2)
      c.fill()
    }

    const ox = width - 72
    const oy = height - 72
    const R = COMPASS_RADIUS
    c.strokeStyle = primary
    c.fillStyle = primary
    c.globalAlpha = 0.055
    c.lineWidth = 0.8
    c.beginPath()
    c.arc(ox, oy, R, 0, Math.PI * 2)
    c.moveTo(ox + 0.72 * R, oy)
    c.arc(ox, oy, 0.72 * R, 0, Math.PI * 2)
    for (let k = 0; k < 8; k++) {
      const a = (k * Math.PI) / 4
      const inner = (k % 2 === 0 ? 0.58 : 0.68) * R
      c.moveTo(ox + Math.cos(a) * inner, oy + Math.sin(a) * inner)
      c.lineTo(ox + Math.cos(a) * R, oy + Math.sin(a) * R)
    }
    c.stroke()
    c.globalAlpha = 0.1
    polyline(
      c,
      [
        [ox, oy + 4 - R],
        [ox - 4, oy - 5],
        [ox, oy - 10],
        [ox + 4, oy - 5],
      ],
      true,
    )
    c.fill()
    c.font = '8px system-ui'
    c.textAlign = 'center'
    c.fillText('N', ox, oy - R - 6)
    c.textAlign = 'start'
  }

  function drawBuoyPulses(clock: number): void {
    const c = ctx!
    c.lineWidth = 1
    for (let i = 0; i < buoys.length; i++) {
      const buoy = buoys[i]!
      const at = buoyPoints[i]!
      const p = Math.max(0, Math.sin(1.8 * clock + buoy.phase))
      c.strokeStyle = buoyColours[buoy.kind]
      c.globalAlpha = 0.05 * p
      c.beginPath()
      c.arc(at[0], at[1], 7 + 3 * p, 0, Math.PI * 2)
      c.stroke()
    }
  }

  /** The still part of the chart: copied from its layer, drawn into the layer first when size or palette changed. */
  function drawStill(): void {
    if (!still || !stillCtx) {
      drawStillChart(ctx!, palette.primary, palette.muted)
      return
    }
    if (stillStale) {
      still.width = canvas!.width
      still.height = canvas!.height
      stillCtx.setTransform(scale, 0, 0, scale, 0, 0)
      drawStillChart(stillCtx, palette.primary, palette.muted)
      stillCtx.globalAlpha = 1
      stillStale = false
    }
    ctx!.setTransform(1, 0, 0, 1, 0, 0)
    ctx!.globalAlpha = 1
    ctx!.drawImage(still, 0, 0)
    ctx!.setTransform(scale, 0, 0, scale, 0, 0)
  }

  function drawWakes(primary: string): void {
    const c = ctx!
    c.strokeStyle = primary
    for (const ship of ships) {
      if (ship.wake.length < 2) continue
      c.lineWidth = 0.75
      for (let side = -1; side <= 1; side += 2) {
        for (let i = 1; i < ship.wake.length; i++) {
          const a = ship.wake[i - 1]!
          const b = ship.wake[i]!
          const f = Math.max(0, 1 - b.age / WAKE_LIFETIME_S)
          const spreadA = side * a.age * ship.size * 0.3
          const spreadB = side * b.age * ship.size * 0.3
          c.globalAlpha = ship.opacity * 0.24 * f
          c.beginPath()
          c.moveTo(a.x - Math.sin(a.heading) * spreadA, a.y + Math.cos(a.heading) * spreadA)
          c.lineTo(b.x - Math.sin(b.heading) * spreadB, b.y + Math.cos(b.heading) * spreadB)
          c.stroke()
        }
      }
      c.lineWidth = Math.max(1, 0.23 * ship.size)
      for (let i = 1; i < ship.wake.length; i++) {
        const a = ship.wake[i - 1]!
        const b = ship.wake[i]!
        const f = Math.max(0, 1 - b.age / WAKE_LIFETIME_S)
        c.globalAlpha = ship.opacity * 0.045 * f
        c.beginPath()
        c.moveTo(a.x, a.y)
        c.lineTo(b.x, b.y)
        c.stroke()
      }
    }
  }

  function drawShip(ship: Ship, primary: string): void {
    const c = ctx!
    const s = ship.size
    const o = ship.opacity
    c.save()
    c.translate(ship.x, ship.y)
    c.rotate(ship.heading)
    c.strokeStyle = primary
    c.fillStyle = primary
    c.globalAlpha = o * 0.045
    c.beginPath()
    c.ellipse(0, 0, 1.4 * s, 0.6 * s, 0, 0, Math.PI * 2)
    c.fill()
    c.beginPath()
    c.moveTo(s, 0)
    c.quadraticCurveTo(0.58 * s, -0.42 * s, -0.45 * s, -0.34 * s)
    c.lineTo(-0.92 * s, -0.22 * s)
    c.lineTo(-s, 0)
    c.lineTo(-0.92 * s, 0.22 * s)
    c.lineTo(-0.45 * s, 0.34 * s)
    c.quadraticCurveTo(0.58 * s, 0.42 * s, s, 0)
    c.closePath()
    c.lineWidth = 1.15
    c.lineJoin = 'round'
    c.globalAlpha = o
    c.stroke()
    c.beginPath()
    c.moveTo(-0.62 * s, -0.22 * s)
    c.lineTo(0.3 * s, -0.24 * s)
    c.lineTo(0.56 * s, 0)
    c.lineTo(0.3 * s, 0.24 * s)
    c.lineTo(-0.62 * s, 0.22 * s)
    c.lineWidth = 0.55
    c.globalAlpha = o * 0.34
    c.stroke()
    c.beginPath()
    c.roundRect(-0.12 * s, -0.2 * s, 0.55 * s, 0.4 * s, Math.max(1, 0.07 * s))
    c.lineWidth = 0.8
    c.globalAlpha = o * 0.82
    c.stroke()
    c.beginPath()
    c.moveTo(0.28 * s, -0.14 * s)
    c.lineTo(0.42 * s, -0.08 * s)
    c.lineTo(0.42 * s, 0.08 * s)
    c.lineTo(0.28 * s, 0.14 * s)
    c.lineWidth = 0.65
    c.globalAlpha = o * 0.58
    c.stroke()
    c.beginPath()
    c.moveTo(-0.94 * s, -0.15 * s)
    c.lineTo(-1.1 * s, -0.15 * s)
    c.moveTo(-0.94 * s, 0.15 * s)
    c.lineTo(-1.1 * s, 0.15 * s)
    c.lineWidth = 0.85
    c.globalAlpha = o * 0.6
    c.stroke()
    c.restore()
    c.font = '8px system-ui'
    c.fillStyle = primary
    c.globalAlpha = o * 0.34
    c.fillText(ship.id, ship.x + 12, ship.y - 8)
  }

  function draw(t: number): void {
    const step = Math.min(MAX_STEP_MS, Math.max(0, t - previous))
    previous = t
    const dt = reducedMotion ? 0 : step / 1000
    const clock = t / 1000
    ctx!.clearRect(0, 0, width, height)
    drawStill()
    drawBuoyPulses(clock)
    for (const ship of ships) moveShip(ship, lanes[ship.route]!, dt)
    drawWakes(palette.primary)
    for (const ship of ships) drawShip(ship, palette.primary)
    ctx!.globalAlpha = 1
    if (moving()) frame = requestAnimationFrame(draw)
  }

  // While keys are pressed or a page covers the chart it holds still, and moves on from where it stopped.
  let typing = false
  const moving = () => !reducedMotion && !typing && !seaChartCovered()
  function holdOrMove(): void {
    cancelAnimationFrame(frame)
    if (!moving()) return
    previous = performance.now()
    frame = requestAnimationFrame(draw)
  }
  const stopTypingHold = reducedMotion
    ? () => {}
    : holdWhileTyping(
        () => {
          typing = true
          holdOrMove()
        },
        () => {
          typing = false
          holdOrMove()
        },
      )
  const stopCoverWatch = watchSeaChartCover(holdOrMove)

  // A new palette redraws the still layer with the next frame; a still picture is drawn again at once.
  const stopPalette = watchPalette(palette, (next) => {
    palette = next
    stillStale = true
    if (reducedMotion) draw(performance.now())
  })

  layout()
  const observer = new ResizeObserver(() => {
    layout()
    if (reducedMotion) draw(performance.now())
  })
  observer.observe(canvas)
  draw(performance.now())

  return {
    stop() {
      cancelAnimationFrame(frame)
      stopTypingHold()
      stopCoverWatch()
      stopPalette()
      observer.disconnect()
    },
  }
}
