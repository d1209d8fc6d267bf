// The service reference's pictures, each a labelled stand-in with the name, format and pixel size the pages expect:
// - assets/gremunds-leksikon/Lysbilde1.PNG … Lysbilde87.PNG (1280 × 720, upper-case extension): the lexicon's
//   slides, imported by the page from `@generated/service-pictures/assets/…` and served under hashed names;
// - assets/TA718-H15.png (501 × 681), assets/HOV3-HallEffect.png (444 × 669), assets/KR4600.jpg (800 × 800) and
//   assets/hov2.jpg (300 × 300): the joystick and lever pictures of the wiring pages;
// - public/images/pronav-v200s/setup/<tab>.png: the eighteen PocketMax screenshots of the GNSS compass guide, 1010 px
//   wide and 1188 (port tabs), 611 (Position, Satellites) or 603 px high.
// Drawn with the bitmap font of lib.mjs (fast, no system fonts); the two JPEGs are converted by ImageMagick.
import { execFileSync } from 'node:child_process'
import { mkdirSync, rmSync } from 'node:fs'
import path from 'node:path'
import { Picture, write } from './lib.mjs'

export const SLIDE_COUNT = 87
export const SETUP_TABS = [
  ['position', 'POSITION', 611],
  ['satellites', 'SATELLITES', 611],
  ['port-a', 'PORT A [OTHER]', 1188],
  ['port-b', 'PORT B [THIS]', 1188],
  ['port-c', 'PORT C', 1188],
  ['port-u', 'PORT U', 1188],
  ['rx-config', 'RX CONFIG', 603],
  ['sbas', 'SBAS', 603],
  ['hdg-status', 'HDG - STATUS', 603],
  ['hdg-setup', 'HDG - SETUP', 603],
  ['base', 'BASE', 603],
  ['terminal', 'TERMINAL', 603],
  ['link', 'LINK', 603],
  ['precision', 'PRECISION', 603],
  ['plot', 'PLOT', 603],
  ['log-messages', 'LOG - MESSAGES', 603],
  ['ntrip', 'NTRIP', 603],
  ['about', 'ABOUT', 603],
]

const WHITE = [255, 255, 255]
const INK = [29, 43, 58]
const MUTED = [120, 134, 150]
const CHAPTERS = [
  [14, 78, 128],
  [22, 110, 92],
  [128, 62, 22],
  [92, 40, 120],
  [120, 30, 48],
]

/** Width in pixels of `text` in the bitmap font at `scale`. */
const textWidth = (text, scale) => ([...text].length * 4 - 1) * scale

function centredText(picture, y, text, colour, scale) {
  picture.text(Math.round((picture.width - textWidth(text, scale)) / 2), y, text, colour, scale)
}

function frame(picture, x, y, w, h, colour, thickness = 2) {
  picture.fill(x, y, w, thickness, colour)
  picture.fill(x, y + h - thickness, w, thickness, colour)
  picture.fill(x, y, thickness, h, colour)
  picture.fill(x + w - thickness, y, thickness, h, colour)
}

// Slide 1 is the title, 2 and 3 the contents; then chapters of a title slide and content slides; the last six are
// title slides of chapters without content.
function slideKind(n) {
  if (n === 1) return 'title'
  if (n <= 3) return 'contents'
  if (n > SLIDE_COUNT - 6) return 'chapter'
  return (n - 4) % 9 === 0 ? 'chapter' : 'content'
}

function slide(n) {
  const picture = new Picture(1280, 720)
  const kind = slideKind(n)
  const accent = CHAPTERS[Math.floor(n / 9) % CHAPTERS.length]
  picture.fill(0, 0, 1280, 720, kind === 'content' || kind === 'contents' ? [246, 247, 249] : accent)
  const ink = kind === 'content' || kind === 'contents' ? INK : WHITE
  picture.fill(0, 0, 1280, 18, kind === 'content' || kind === 'contents' ? accent : [255, 255, 255])
  picture.text(60, 60, 'GREMUNDS LEKSIKON', ink, 5)
  centredText(picture, 250, `LYSBILDE ${n}`, ink, 22)
  if (kind === 'title') centredText(picture, 420, 'SERVICE ELEKTRO', ink, 9)
  if (kind === 'chapter') centredText(picture, 420, 'KAPITTEL', ink, 9)
  if (kind === 'contents' || kind === 'content') {
    for (let row = 0; row < 5; row++) {
      picture.fill(120, 420 + row * 44, 40, 14, accent)
      picture.fill(190, 420 + row * 44, 360 + ((n * 37 + row * 91) % 520), 14, [200, 206, 214])
    }
  }
  picture.text(1280 - 60 - textWidth(`${n} / ${SLIDE_COUNT}`, 5), 650, `${n} / ${SLIDE_COUNT}`, ink, 5)
  return picture.png()
}

function screenshot([id, label, height]) {
  const picture = new Picture(1010, height)
  picture.fill(0, 0, 1010, height, [236, 238, 241])
  picture.fill(0, 0, 1010, 30, [48, 62, 80])
  picture.text(10, 8, 'POCKETMAX4', WHITE, 3)
  picture.fill(0, 30, 1010, 24, [222, 225, 230])
  picture.text(10, 38, 'FILE  VIEW  HELP', INK, 2)
  // The tab row: eighteen tabs, the open one white.
  SETUP_TABS.forEach((tab, i) => {
    const x = 4 + i * 56
    picture.fill(x, 58, 54, 22, tab[0] === id ? WHITE : [205, 210, 217])
    frame(picture, x, 58, 54, 22, [160, 168, 178], 1)
  })
  picture.fill(0, 80, 1010, height - 80, WHITE)
  picture.text(30, 110, label, INK, 8)
  picture.text(30, 170, `${1010} × ${height}`, MUTED, 3)
  // A settings table of rows: the port tabs show their message table.
  const rows = Math.floor((height - 260) / 34)
  for (let row = 0; row < rows; row++) {
    const y = 220 + row * 34
    picture.fill(30, y, 950, 1, [220, 224, 230])
    picture.fill(40, y + 11, 120 + ((row * 53) % 160), 10, [150, 160, 172])
    picture.fill(600, y + 11, 60, 10, row % 3 === 0 ? [46, 140, 80] : [190, 196, 204])
  }
  frame(picture, 0, 0, 1010, height, [90, 100, 112])
  return picture.png()
}

// A device on a plain backdrop: simple shapes and the picture's name under it.
function device(width, height, name, shapes) {
  const picture = new Picture(width, height)
  picture.fill(0, 0, width, height, [242, 243, 245])
  for (const [x, y, w, h, colour] of shapes) picture.fill(x, y, w, h, colour)
  const scale = Math.max(2, Math.floor(width / 110))
  centredText(picture, height - 12 * scale, name, INK, scale)
  return picture
}

const DARK = [40, 44, 50]
const GREY = [150, 155, 162]

const DEVICES = [
  [
    'TA718-H15.png',
    501,
    681,
    'TA718-H15',
    [
      [180, 80, 140, 300, DARK],
      [205, 60, 30, 24, [200, 40, 40]],
      [265, 60, 30, 24, [40, 120, 200]],
      [235, 40, 30, 24, [60, 170, 80]],
      [150, 380, 200, 90, [70, 74, 80]],
      [90, 470, 320, 50, GREY],
    ],
  ],
  [
    'HOV3-HallEffect.png',
    444,
    669,
    'HOV3-HALLEFFECT',
    [
      [200, 70, 40, 230, DARK],
      [150, 60, 140, 40, DARK],
      [110, 300, 220, 140, [60, 66, 74]],
      [130, 330, 180, 12, [255, 190, 60]],
      [130, 370, 180, 12, [255, 190, 60]],
      [70, 440, 300, 60, GREY],
    ],
  ],
  [
    'KR4600.png',
    800,
    800,
    'KR4600',
    Array.from({ length: 9 }, (_, i) => [
      60 + i * 78,
      200,
      50,
      360,
      [
        [200, 40, 40],
        [40, 120, 200],
        [240, 200, 40],
      ][i % 3],
    ]).concat([[40, 560, 720, 60, DARK]]),
  ],
  [
    'hov2.png',
    300,
    300,
    'HOV2',
    [
      [90, 40, 20, 110, DARK],
      [190, 40, 20, 110, DARK],
      [70, 40, 60, 16, DARK],
      [170, 40, 60, 16, DARK],
      [50, 150, 200, 70, [205, 208, 212]],
      [60, 170, 180, 6, INK],
    ],
  ],
]

export default function generate(out) {
  const assets = path.join(out, 'assets')
  for (let n = 1; n <= SLIDE_COUNT; n++) write(path.join(assets, 'gremunds-leksikon', `Lysbilde${n}.PNG`), slide(n))
  for (const tab of SETUP_TABS)
    write(path.join(out, 'public', 'images', 'pronav-v200s', 'setup', `${tab[0]}.png`), screenshot(tab))
  mkdirSync(assets, { recursive: true })
  for (const [file, width, height, name, shapes] of DEVICES) {
    const picture = device(width, height, name, shapes).png()
    if (file.startsWith('KR4600') || file.startsWith('hov2')) {
      // The JPEG pictures: baseline JPEG without metadata, from a PNG that is then removed.
      const png = path.join(assets, file)
      write(png, picture)
      execFileSync('convert', [png, '-strip', '-quality', '85', path.join(assets, file.replace('.png', '.jpg'))], {
        stdio: ['ignore', 'ignore', 'pipe'],
      })
      rmSync(png)
    } else write(path.join(assets, file), picture)
  }
}
