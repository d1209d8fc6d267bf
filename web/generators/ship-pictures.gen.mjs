// The vessel pictures the page serves: /images/zelmo_catamaran.png (the ship cards' placeholder) and
// /images/zelmo_enskrogs.png, each 1200 × 800, a drawn hull on sea under a sky (ImageMagick).
import path from 'node:path'
import { magick } from './lib.mjs'

const SCENE = [
  '-size',
  '1200x520',
  'gradient:#9cc7e4-#e3eff7',
  '(',
  '-size',
  '1200x280',
  'gradient:#2f6f94-#173f5a',
  ')',
  '-append',
]

// Hull outlines as polygons over the waterline (y 520).
const HULLS = {
  zelmo_catamaran: [
    'fill #f4f4f2 polygon 250,470 950,470 900,540 300,540',
    'fill #d9d9d6 polygon 230,520 560,520 540,560 260,560',
    'fill #d9d9d6 polygon 640,520 970,520 940,560 660,560',
    'fill #2d3a45 polygon 420,390 780,390 820,470 380,470',
    'fill #8fb5cf rectangle 440,405 760,440',
  ],
  zelmo_enskrogs: [
    'fill #f4f4f2 polygon 180,470 1020,470 960,560 260,560',
    'fill #b3262d polygon 205,535 995,535 960,560 260,560',
    'fill #2d3a45 polygon 560,350 860,350 900,470 520,470',
    'fill #8fb5cf rectangle 580,370 840,405',
  ],
}

export default function generate(out) {
  for (const [name, shapes] of Object.entries(HULLS)) {
    const draw = shapes.flatMap((shape) => ['-draw', shape])
    magick([...SCENE, ...draw], path.join(out, 'public', 'images', `${name}.png`))
  }
}
