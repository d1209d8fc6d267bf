// The valve-block drawing the HL60 valve-block page shows: /images/hl60-ventilblokk.png, 1060 × 1088 (the page's
// zoom widths assume 1060 px). A stand-in for the real technical drawing: the block in three views with components
// numbered 1 to 11 in circles, the block's hydraulic schematic, and a legend of the registered components.
import path from 'node:path'
import { magick } from './lib.mjs'

export const WIDTH = 1060
export const HEIGHT = 1088

const FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
const BOLD = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
const INK = '#1d2b3a'
const LINE = '#44576b'
const ACCENT = '#0e7490'

// The legend: the register's facts of the numbered components that have an entry.
export const LEGEND = [
  [2, 'Min Load', 'NO · OD1502181AS000'],
  [3, 'Tension', 'NC · OD1501181AS000'],
  [4, 'Tension', '0–260 bar'],
  [5, 'Min Load', 'Justeres til ca. 50 bar'],
  [6, 'Nødstopp', 'NO · OD1502181AS000'],
  [8, 'Nødfrigjøring', 'NC · OD131051A00'],
  [9, 'Trykk displacement motor', '38 bar'],
  [11, 'Trykk displacement motor', '0–38 bar · Haldro 32 bar'],
]

// Where each component sits on the front view (the part) and where its numbered circle stands.
const CALLOUTS = [
  [1, [110, 150], [80, 110]],
  [2, [170, 210], [150, 110]],
  [3, [250, 210], [230, 110]],
  [4, [330, 170], [330, 110]],
  [5, [410, 210], [430, 110]],
  [6, [170, 330], [90, 420]],
  [7, [250, 300], [190, 450]],
  [8, [330, 330], [290, 450]],
  [9, [410, 330], [390, 450]],
  [10, [470, 270], [540, 180]],
  [11, [470, 370], [540, 430]],
]

const text = (x, y, words, size = 16, font = FONT, colour = INK) => [
  '-font',
  font,
  '-pointsize',
  String(size),
  '-fill',
  colour,
  '-stroke',
  'none',
  '-draw',
  `text ${x},${y} '${words}'`,
]

const shapes = (stroke, width, fill, ...draws) => [
  '-stroke',
  stroke,
  '-strokewidth',
  String(width),
  '-fill',
  fill,
  ...draws.flatMap((draw) => ['-draw', draw]),
]

function numberCircle(n, [x, y]) {
  const dx = n > 9 ? 9 : 5
  return [
    ...shapes(ACCENT, 2, 'white', `circle ${x},${y} ${x + 15},${y}`),
    ...text(x - dx, y + 6, String(n), 16, BOLD, ACCENT),
  ]
}

function frontView() {
  const cartridges = [
    [170, 210],
    [250, 210],
    [410, 210],
    [170, 330],
    [250, 300],
    [330, 330],
    [410, 330],
  ].map(([x, y]) => `circle ${x},${y} ${x + 22},${y}`)
  const ports = [
    [110, 150],
    [470, 270],
    [470, 370],
    [330, 170],
  ].map(([x, y]) => `circle ${x},${y} ${x + 9},${y}`)
  return [
    ...text(60, 60, 'FRONT', 15, BOLD),
    ...shapes(INK, 3, '#eef2f6', 'rectangle 70,130 500,400'),
    ...shapes(LINE, 2, '#dbe3eb', ...cartridges),
    ...shapes(INK, 2, '#ffffff', ...ports),
    ...shapes(LINE, 1, 'none', 'line 70,265 500,265', 'line 285,130 285,400'),
    ...CALLOUTS.flatMap(([n, part, circle]) => [
      ...shapes(ACCENT, 1, 'none', `line ${part} ${circle}`),
      ...numberCircle(n, circle),
    ]),
  ]
}

function sideAndTopViews() {
  return [
    ...text(620, 60, 'SIDE', 15, BOLD),
    ...shapes(INK, 3, '#eef2f6', 'rectangle 620,130 760,400'),
    ...shapes(
      LINE,
      2,
      '#dbe3eb',
      'rectangle 760,180 800,240',
      'rectangle 760,300 800,360',
      'rectangle 600,250 620,290',
    ),
    ...text(840, 60, 'TOPP', 15, BOLD),
    ...shapes(INK, 3, '#eef2f6', 'rectangle 840,130 1000,260'),
    ...shapes(LINE, 2, '#ffffff', 'circle 880,195 892,195', 'circle 920,195 932,195', 'circle 960,195 972,195'),
    ...shapes(LINE, 1, 'none', 'line 840,290 1000,290', 'line 840,285 840,295', 'line 1000,285 1000,295'),
    ...text(895, 315, '460', 14),
  ]
}

// The schematic: a pump and a tank, the pressure line through the valves to the motor, the return line back.
function schematic() {
  const valve = (x, n) => [
    ...shapes(INK, 2, 'white', `rectangle ${x},560 ${x + 70},620`, `line ${x + 35},560 ${x + 35},620`),
    ...shapes(INK, 2, 'none', `line ${x + 10},610 ${x + 28},575`, `line ${x + 42},575 ${x + 60},605`),
    ...shapes(INK, 1, INK, `polygon ${x + 28},575 ${x + 20},580 ${x + 27},585`),
    ...shapes(INK, 2, 'none', `polyline ${x + 70},590 ${x + 85},580 ${x + 85},600`),
    ...numberCircle(n, [x + 35, 535]),
  ]
  return [
    ...text(60, 480, 'HYDRAULIKKSKJEMA', 15, BOLD),
    ...shapes(LINE, 1, 'none', 'line 60,490 1000,490'),
    ...shapes(INK, 2, 'none', 'line 130,590 960,590', 'line 130,700 960,700', 'line 960,590 960,700'),
    ...shapes(INK, 2, 'white', 'circle 130,645 160,645', 'circle 900,645 930,645'),
    ...shapes(INK, 2, INK, 'polygon 130,618 122,632 138,632', 'polygon 900,672 892,658 908,658'),
    ...shapes(
      INK,
      2,
      'none',
      'line 130,590 130,615',
      'line 130,675 130,700',
      'line 900,590 900,615',
      'line 900,675 900,700',
    ),
    ...shapes(INK, 2, 'none', 'line 100,740 160,740', 'line 100,725 100,740', 'line 160,725 160,740'),
    ...shapes(INK, 2, 'none', 'line 130,700 130,740'),
    ...text(115, 765, 'T', 14),
    ...text(885, 735, 'M', 14),
    ...[200, 320, 440, 560, 680, 800].flatMap((x, i) => valve(x, [2, 3, 5, 6, 8, 9][i])),
    ...shapes(INK, 2, 'none', 'line 380,700 380,660', 'line 620,700 620,660'),
    ...shapes(INK, 2, 'white', 'circle 380,645 395,645', 'circle 620,645 635,645'),
    ...numberCircle(4, [410, 660]),
    ...numberCircle(11, [650, 660]),
  ]
}

function legend() {
  const top = 800
  const rows = LEGEND.flatMap(([n, title, detail], i) => {
    const y = top + 40 + i * 28
    return [...numberCircle(n, [85, y - 6]), ...text(115, y, title, 15), ...text(420, y, detail, 15)]
  })
  return [
    ...text(60, top, 'KOMPONENTER', 15, BOLD),
    ...shapes(LINE, 1, 'none', `line 60,${top + 10} 1000,${top + 10}`),
    ...rows,
    ...text(60, 1070, 'NO = normalt åpen   NC = normalt lukket', 13, FONT, LINE),
  ]
}

export default function generate(out) {
  magick(
    [
      '-size',
      `${WIDTH}x${HEIGHT}`,
      'xc:white',
      ...shapes(LINE, 2, 'none', `rectangle 20,20 ${WIDTH - 20},${HEIGHT - 10}`),
      ...frontView(),
      ...sideAndTopViews(),
      ...schematic(),
      ...legend(),
    ],
    path.join(out, 'public', 'images', 'hl60-ventilblokk.png'),
  )
}
