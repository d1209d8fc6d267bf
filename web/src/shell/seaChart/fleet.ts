// The ships that sail the chart's lanes: route geometry, fleet size and motion. Pure: no canvas here. Moving a ship
// makes no new objects but the wake points it lays (about ten a second): it runs every animation frame.
import type { Point } from './chartData'

export const WAKE_INTERVAL_S = 0.09
export const WAKE_LIFETIME_S = 4.5
export const MAX_STEP_MS = 50

export interface WakePoint {
  x: number
  y: number
  heading: number
  age: number
}

export interface Ship {
  id: string
  route: number
  distance: number
  speed: number
  x: number
  y: number
  heading: number
  size: number
  opacity: number
  wake: WakePoint[]
  wakeTimer: number
}

/** A lane in pixels. */
export type Lane = readonly Point[]

export function toPixels(points: readonly Point[], width: number, height: number): Lane {
  return points.map(([x, y]) => [x * width, y * height] as const)
}

// A lane's points never change, so its length is measured once.
const laneLengths = new WeakMap<Lane, number>()

export function laneLength(lane: Lane): number {
  let length = laneLengths.get(lane)
  if (length === undefined) {
    length = 0
    for (let i = 1; i < lane.length; i++) {
      length += Math.hypot(lane[i]![0] - lane[i - 1]![0], lane[i]![1] - lane[i - 1]![1])
    }
    laneLengths.set(lane, length)
  }
  return length
}

interface Placement {
  x: number
  y: number
  heading: number
}

/** Writes the point and heading at `distance` along the lane into `out`, the distance wrapped into [0, length). */
function placeAt(lane: Lane, distance: number, out: Placement): Placement {
  out.x = 0
  out.y = 0
  out.heading = 0
  const length = laneLength(lane)
  if (length <= 0) return out
  let rest = ((distance % length) + length) % length
  for (let i = 1; i < lane.length; i++) {
    const a = lane[i - 1]!
    const b = lane[i]!
    const dx = b[0] - a[0]
    const dy = b[1] - a[1]
    const segment = Math.hypot(dx, dy)
    if (rest <= segment || i === lane.length - 1) {
      const f = segment > 0 ? Math.min(1, rest / segment) : 0
      out.x = a[0] + dx * f
      out.y = a[1] + dy * f
      out.heading = Math.atan2(dy, dx)
      return out
    }
    rest -= segment
  }
  return out
}

/** The point and heading at `distance` along the lane, the distance wrapped into [0, length). */
export function pointAt(lane: Lane, distance: number): Placement {
  return placeAt(lane, distance, { x: 0, y: 0, heading: 0 })
}

// Where a moving ship is now, before it turns towards the lane's heading.
const moved: Placement = { x: 0, y: 0, heading: 0 }

/** One ship per 230 px of width, at least 5 and at most 8. */
export function shipCount(width: number): number {
  return Math.min(8, Math.max(5, Math.round(width / 230)))
}

export function shipLabel(index: number): string {
  return `ZELMO-${String(index + 1).padStart(2, '0')}`
}

export function newShip(index: number, lanes: readonly Lane[], random: () => number): Ship {
  const route = index % lanes.length
  const lane = lanes[route]!
  const length = Math.max(1, laneLength(lane))
  const distance = random() * length
  const at = pointAt(lane, distance)
  return {
    id: shipLabel(index),
    route,
    distance,
    speed: 12 + 9 * random(),
    x: at.x,
    y: at.y,
    heading: at.heading,
    size: 8 + 7 * random(),
    opacity: 0.2 + 0.14 * random(),
    wake: [],
    wakeTimer: 0,
  }
}

/** Brings the fleet to the count for the new width and puts every ship back on its lane. */
export function layoutFleet(ships: Ship[], width: number, lanes: readonly Lane[], random: () => number): void {
  const count = shipCount(width)
  while (ships.length < count) ships.push(newShip(ships.length, lanes, random))
  ships.length = count
  for (const ship of ships) {
    const lane = lanes[ship.route]!
    const length = laneLength(lane)
    if (length <= 0) continue
    ship.distance = ((ship.distance % length) + length) % length
    const at = pointAt(lane, ship.distance)
    ship.x = at.x
    ship.y = at.y
    ship.heading = at.heading
    ship.wake = []
  }
}

function wrapAngle(angle: number): number {
  return Math.atan2(Math.sin(angle), Math.cos(angle))
}

/** Advances a ship by dt seconds along its lane, turning smoothly and laying its wake. */
export function moveShip(ship: Ship, lane: Lane, dt: number): void {
  const length = laneLength(lane)
  if (length > 0) {
    const before = ship.distance
    ship.distance += ship.speed * dt
    if (ship.distance >= length) {
      ship.distance %= length
      if (ship.distance < before) ship.wake.length = 0
    }
  }
  const at = placeAt(lane, ship.distance, moved)
  ship.x = at.x
  ship.y = at.y
  ship.heading += wrapAngle(at.heading - ship.heading) * Math.min(1, 2.4 * dt)
  ship.wakeTimer += dt
  if (ship.wakeTimer > WAKE_INTERVAL_S) {
    ship.wakeTimer = 0
    ship.wake.push({
      x: ship.x - Math.cos(ship.heading) * ship.size * 0.95,
      y: ship.y - Math.sin(ship.heading) * ship.size * 0.95,
      heading: ship.heading,
      age: 0,
    })
  }
  for (const point of ship.wake) point.age += dt
  // Every point ages alike and new ones go last, so the expired ones are the first.
  let expired = 0
  while (expired < ship.wake.length && ship.wake[expired]!.age >= WAKE_LIFETIME_S) expired++
  if (expired > 0) {
    ship.wake.copyWithin(0, expired)
    ship.wake.length -= expired
  }
}
