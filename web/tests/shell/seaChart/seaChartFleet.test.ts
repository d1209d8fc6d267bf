import { describe, expect, it } from 'vitest'
import {
  layoutFleet,
  moveShip,
  pointAt,
  shipCount,
  toPixels,
  WAKE_LIFETIME_S,
  type Lane,
  type Ship,
} from '@/shell/seaChart/fleet'
import { chartRoutes } from '@/shell/seaChart/chartData'

const fixed = () => 0.5
const lanesFor = (w: number, h: number) => chartRoutes.map((r) => toPixels(r.points, w, h))

describe('sea chart fleet', () => {
  it.each([
    [1000, 5],
    [1400, 6],
    [2500, 8],
    [0, 5],
  ])('a canvas %i px wide carries %i ships', (width, count) => {
    expect(shipCount(width)).toBe(count)
  })

  it('widening adds ships numbered after the others, narrowing drops the highest, every wake is emptied', () => {
    const ships: Ship[] = []
    layoutFleet(ships, 1000, lanesFor(1000, 700), fixed)
    expect(ships.map((s) => s.id)).toEqual(['ZELMO-01', 'ZELMO-02', 'ZELMO-03', 'ZELMO-04', 'ZELMO-05'])
    expect(ships.map((s) => s.route)).toEqual([0, 1, 2, 3, 0])
    ships[0]!.wake.push({ x: 0, y: 0, heading: 0, age: 1 })
    layoutFleet(ships, 1400, lanesFor(1400, 700), fixed)
    expect(ships.map((s) => s.id).slice(4)).toEqual(['ZELMO-05', 'ZELMO-06'])
    expect(ships[0]!.wake).toEqual([])
    layoutFleet(ships, 1000, lanesFor(1000, 700), fixed)
    expect(ships.at(-1)!.id).toBe('ZELMO-05')
  })

  it.each([
    [0, [0, 0]],
    [15, [10, 5]],
    [-5, [10, 15]],
    [35, [5, 0]],
  ])('at distance %i the lane point is %j', (distance, [x, y]) => {
    const lane: Lane = [
      [0, 0],
      [10, 0],
      [10, 20],
    ]
    expect(pointAt(lane, distance)).toMatchObject({ x, y })
  })

  it('a zero-length lane gives the origin', () => {
    expect(
      pointAt(
        [
          [5, 5],
          [5, 5],
        ],
        3,
      ),
    ).toEqual({ x: 0, y: 0, heading: 0 })
  })

  it('a ship that completes its lane starts over and drops its wake; a frame of dt 0 moves nothing', () => {
    const lane: Lane = [
      [0, 0],
      [100, 0],
    ]
    const ship: Ship = {
      id: 'ZELMO-01',
      route: 0,
      distance: 95,
      speed: 20,
      x: 95,
      y: 0,
      heading: 0,
      size: 10,
      opacity: 0.3,
      wake: [{ x: 90, y: 0, heading: 0, age: 0.2 }],
      wakeTimer: 0,
    }
    moveShip(ship, lane, 0)
    expect([ship.distance, ship.wake.length]).toEqual([95, 1])
    moveShip(ship, lane, 0.05)
    expect(ship.distance).toBeCloseTo(96)
    moveShip(ship, lane, 0.25)
    expect(ship.distance).toBeCloseTo(1)
    // The old wake is gone; only the point laid in this same step (0.95 × size behind the bow) is left.
    expect(ship.wake.map((p) => p.x)).toEqual([1 - 9.5])
  })

  it('a wake keeps the points younger than its lifetime, oldest first', () => {
    const ships: Ship[] = []
    layoutFleet(
      ships,
      1000,
      [
        [
          [0, 0],
          [5000, 0],
        ],
      ],
      fixed,
    )
    const ship = ships[0]!
    for (let step = 0; step < 60; step++)
      moveShip(
        ship,
        [
          [0, 0],
          [5000, 0],
        ],
        0.1,
      )
    const ages = ship.wake.map((p) => p.age)
    expect(ages[0]).toBeLessThan(WAKE_LIFETIME_S)
    expect(ages[0]).toBeGreaterThan(WAKE_LIFETIME_S - 0.2)
    expect(ages).toEqual([...ages].sort((a, b) => b - a))
  })
})
