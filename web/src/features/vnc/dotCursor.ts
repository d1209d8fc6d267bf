// The cursor the VNC client shows when the HMI sets an invisible one: a round dot, a dark rim around a white
// band around a blue centre that is lighter towards the top left, anti-aliased by 4 × 4 samples a pixel.

export interface DotCursor {
  /** RGBA, 4 bytes a pixel, rows top to bottom. */
  rgbaPixels: Uint8Array
  w: number
  h: number
  hotx: number
  hoty: number
}

const SIZE = 21
const CENTRE = 10
const SAMPLES = 4
const RIM: readonly number[] = [15, 23, 42]
const BAND: readonly number[] = [255, 255, 255]

/** Halves go upward. */
const roundHalfUp = (value: number) => Math.floor(value + 0.5)

function sampleColour(x: number, y: number, d: number): readonly number[] {
  if (d > 8) return RIM
  if (d > 6) return BAND
  const t = Math.min(1, Math.max(0, 0.5 - (x + y) / 24))
  return [15 + 15 * t, 35 + 30 * t, 75 + 45 * t].map(roundHalfUp)
}

export function buildDotCursor(): DotCursor {
  const pixels = new Uint8Array(SIZE * SIZE * 4)
  for (let r = 0; r < SIZE; r++) {
    for (let c = 0; c < SIZE; c++) {
      const sum = [0, 0, 0]
      let n = 0
      for (let k = 0; k < SAMPLES; k++) {
        for (let m = 0; m < SAMPLES; m++) {
          const x = c - CENTRE + (m + 0.5) / SAMPLES - 0.5
          const y = r - CENTRE + (k + 0.5) / SAMPLES - 0.5
          const d = Math.sqrt(x * x + y * y)
          if (d > 9.5) continue
          const colour = sampleColour(x, y, d)
          for (let i = 0; i < 3; i++) sum[i]! += colour[i]!
          n++
        }
      }
      if (n === 0) continue
      const at = (r * SIZE + c) * 4
      for (let i = 0; i < 3; i++) pixels[at + i] = roundHalfUp(sum[i]! / n)
      pixels[at + 3] = roundHalfUp((255 * n) / (SAMPLES * SAMPLES))
    }
  }
  return { rgbaPixels: pixels, w: SIZE, h: SIZE, hotx: CENTRE, hoty: CENTRE }
}
