// The fixed nautical chart behind the main layout, in coordinates normalised to the canvas size.
export type Point = readonly [number, number]

export interface ChartRoute {
  name: string
  opacity: number
  points: readonly Point[]
}

export interface Island {
  scales: readonly number[]
  outline: readonly Point[]
}

export type BuoyKind = 'port' | 'starboard' | 'special'

export const chartRoutes: readonly ChartRoute[] = [
  {
    name: 'R1',
    opacity: 0.085,
    points: [
      [-0.08, 0.66],
      [0.08, 0.62],
      [0.22, 0.57],
      [0.38, 0.6],
      [0.53, 0.49],
      [0.68, 0.43],
      [0.84, 0.35],
      [1.08, 0.32],
    ],
  },
  {
    name: 'R2',
    opacity: 0.065,
    points: [
      [0.16, -0.1],
      [0.2, 0.09],
      [0.27, 0.25],
      [0.39, 0.38],
      [0.52, 0.49],
      [0.62, 0.65],
      [0.68, 0.83],
      [0.72, 1.1],
    ],
  },
  {
    name: 'R3',
    opacity: 0.055,
    points: [
      [-0.1, 0.3],
      [0.08, 0.34],
      [0.25, 0.32],
      [0.43, 0.28],
      [0.6, 0.3],
      [0.78, 0.25],
      [1.1, 0.18],
    ],
  },
  {
    name: 'R4',
    opacity: 0.06,
    points: [
      [-0.18, 0.72],
      [0.06, 0.66],
      [0.17, 0.68],
      [0.26, 0.76],
      [0.36, 0.8],
      [0.56, 0.72],
      [0.74, 0.7],
      [0.91, 0.76],
      [1.08, 0.82],
    ],
  },
]

export const islands: readonly Island[] = [
  {
    scales: [1.05, 1.11, 1.18],
    outline: [
      [-0.05, 0.77],
      [0.02, 0.73],
      [0.06, 0.74],
      [0.09, 0.7],
      [0.13, 0.72],
      [0.16, 0.76],
      [0.14, 0.8],
      [0.18, 0.84],
      [0.16, 0.89],
      [0.21, 0.93],
      [0.18, 1.05],
      [-0.05, 1.05],
    ],
  },
  {
    scales: [1.07, 1.15, 1.24],
    outline: [
      [0.74, 0.53],
      [0.77, 0.5],
      [0.81, 0.51],
      [0.84, 0.55],
      [0.83, 0.6],
      [0.8, 0.62],
      [0.76, 0.6],
      [0.73, 0.57],
    ],
  },
  {
    scales: [1.09, 1.2],
    outline: [
      [0.47, 0.18],
      [0.5, 0.16],
      [0.53, 0.18],
      [0.54, 0.22],
      [0.51, 0.24],
      [0.48, 0.22],
    ],
  },
  {
    scales: [1.07, 1.15],
    outline: [
      [0.94, 0.02],
      [1.02, -0.02],
      [1.08, 0],
      [1.08, 0.17],
      [1.01, 0.15],
      [0.98, 0.11],
      [0.94, 0.09],
    ],
  },
  {
    scales: [1.08, 1.17],
    outline: [
      [0.34, 0.67],
      [0.37, 0.65],
      [0.4, 0.66],
      [0.42, 0.69],
      [0.4, 0.72],
      [0.36, 0.72],
      [0.33, 0.7],
    ],
  },
]

export const buoys: readonly { at: Point; kind: BuoyKind; phase: number }[] = [
  { at: [0.31, 0.57], kind: 'port', phase: 0 },
  { at: [0.38, 0.54], kind: 'starboard', phase: 1.7 },
  { at: [0.57, 0.45], kind: 'starboard', phase: 0.8 },
  { at: [0.63, 0.48], kind: 'port', phase: 2.1 },
  { at: [0.78, 0.38], kind: 'special', phase: 1.2 },
  { at: [0.24, 0.33], kind: 'port', phase: 2.8 },
  { at: [0.31, 0.29], kind: 'starboard', phase: 1.4 },
  { at: [0.58, 0.68], kind: 'port', phase: 0.5 },
  { at: [0.65, 0.72], kind: 'starboard', phase: 2.4 },
]

export const buoyColours: Readonly<Record<BuoyKind, string>> = {
  port: 'hsl(4 72% 57%)',
  starboard: 'hsl(145 55% 48%)',
  special: 'hsl(48 90% 58%)',
}

export const harbours: readonly { name: string; at: Point }[] = [
  { name: 'HAVN 01', at: [0.105, 0.76] },
  { name: 'HAVN 02', at: [0.79, 0.61] },
]
