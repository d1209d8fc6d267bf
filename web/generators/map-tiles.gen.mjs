// Map tiles for the tile services' stand-in: tiles/<style>/<z>/<x>/<y>.png, 256 × 256, zoom levels 0 to 3, for the
// street map, the dark base map and the satellite imagery. Each tile shows its own z/x/y, so a test or a screenshot
// tells which tile the map drew where. Not part of the page: the stand-in's tile fixture serves them (deeper levels
// drawn on demand with `tilePng`).
import path from 'node:path'
import { Picture, seeded, write } from './lib.mjs'

const SIZE = 256
const LEVELS = [0, 1, 2, 3]
const STYLES = {
  street: { ground: [242, 239, 233], grid: [214, 208, 196], label: [90, 86, 80] },
  dark: { ground: [38, 42, 51], grid: [62, 68, 82], label: [200, 204, 212] },
  satellite: { ground: [52, 78, 58], grid: [74, 104, 80], label: [236, 236, 220] },
}

/** One 256 × 256 tile of a style as PNG bytes; the stand-in's tile fixture draws deeper zoom levels with it. */
export function tilePng(style, z, x, y) {
  const colours = STYLES[style]
  if (!colours) throw new Error(`no tile style "${style}"`)
  const tile = new Picture(SIZE, SIZE)
  tile.fill(0, 0, SIZE, SIZE, colours.ground)
  // A speckle of the style's own, the same for the same tile on every run.
  const random = seeded((z << 16) ^ (x << 8) ^ y)
  for (let i = 0; i < 400; i++) {
    const shade = colours.ground.map((c) => Math.max(0, Math.min(255, c + Math.round((random() - 0.5) * 24))))
    tile.fill(Math.floor(random() * SIZE), Math.floor(random() * SIZE), 3, 3, shade)
  }
  for (let at = 0; at < SIZE; at += 64) {
    tile.fill(at, 0, 1, SIZE, colours.grid)
    tile.fill(0, at, SIZE, 1, colours.grid)
  }
  tile.text(12, 12, `${z}/${x}/${y}`, colours.label, 6)
  return tile.png()
}

export const TILE_STYLES = Object.keys(STYLES)

export default function generate(out) {
  for (const style of TILE_STYLES) {
    for (const z of LEVELS) {
      for (let x = 0; x < 2 ** z; x++) {
        for (let y = 0; y < 2 ** z; y++) {
          write(path.join(out, 'tiles', style, String(z), String(x), `${y}.png`), tilePng(style, z, x, y))
        }
      }
    }
  }
}
