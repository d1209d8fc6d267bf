// The HL40 winch model the HL40 page shows: /assets/ZELMO-10000004-l15dnwhM.obj. A stand-in for the real model (not
// part of this repository) with its structure: 146 groups with faces named Solid1, Solid1:1 …, Srf1:10 … in an order
// that gives the page's colour file its parts, 191,003 vertices and 375,420 triangles with normals and texture
// coordinates, a material-library line and five material switches, extents 190.7 × 178.8 × 267.4 and a valve
// cartridge under each of the nine annotation points (the tip lies on the cartridge's end face). About 50 MB.
//
// A winch on a base frame: two side plates, a drum wound with rope between them, a beam over the drum carrying the
// valve cartridges, a valve block on legs with six cartridges on top, the brake on one side and gearbox and motor on
// the other, and bolts throughout. `hl40Model({ detail })` makes a lighter model of the same groups for quick tests.
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'

export const MODEL_FILE = 'ZELMO-10000004-l15dnwhM.obj'
export const FULL_VERTICES = 191_003
export const FULL_TRIANGLES = 375_420

/** The tips of the colour file's annotations (model coordinates) with the direction each cartridge faces. */
export const ANNOTATION_POINTS = [
  { point: [156.00106068520762, 118.55979984173618, 214.61711478446816], axis: 'y', base: 110 },
  { point: [170.0038364919286, 118.66155149547538, 175.6394165406993], axis: 'x', base: 164 },
  { point: [104.99376479336465, 115.88442016317013, 140.5073323660466], axis: 'x', base: 95 },
  { point: [110.01849455212415, 122.46502667990501, 25.000000000000014], axis: '-z', base: 27 },
  { point: [70.41175932450626, 121.92489209123671, 25], axis: '-z', base: 27 },
  { point: [26.877878502292873, 120.92007894882165, 25], axis: '-z', base: 27 },
  { point: [46.8736781810057, 127.34999847412115, 171.87179396134962], axis: 'y', base: 110 },
  { point: [91.6183313764439, 164.57089162047032, 190.6888173567159], axis: 'z', base: 188 },
  { point: [70.14032904434217, 170.01076781645526, 95.85744197558995], axis: 'y', base: 167 },
]

const DRUM = { x: 95, y: 58 }
const ROPE_RINGS = 23

/**
 * One mesh being written: positions, normals and texture coordinates, each indexed on its own as in a CAD export
 * (a cap shares its rim's positions with the side but has normals of its own), triangles as three corners.
 */
class Mesh {
  constructor() {
    this.v = []
    this.n = []
    this.t = []
    this.f = [] // per corner: position, texture and normal index
  }

  get count() {
    return this.v.length / 3
  }

  position(p) {
    this.v.push(p[0], p[1], p[2])
    return this.count - 1
  }

  /** A corner of a new position with its normal and texture coordinate. */
  vertex(p, n, uv) {
    return this.corner(this.position(p), n, uv)
  }

  /** A corner of an existing position with a new normal and texture coordinate. */
  corner(position, n, uv) {
    this.n.push(n[0], n[1], n[2])
    this.t.push(uv[0], uv[1])
    return [position, this.t.length / 2 - 1, this.n.length / 3 - 1]
  }

  triangle(a, b, c) {
    this.f.push(...a, ...b, ...c)
  }

  /**
   * A grid of cells from `at(u, v)` → [point, normal], two triangles per cell: (cols + 1) × (rows + 1) vertices, or
   * one column or row fewer where it closes on itself (`wrapU`, `wrapV`: the last cell joins the first vertices).
   * Gives the rows of corners.
   */
  grid(cols, rows, at, { flip = false, wrapU = false, wrapV = false } = {}) {
    const across = wrapU ? cols : cols + 1
    const down = wrapV ? rows : rows + 1
    const corners = []
    for (let j = 0; j < down; j++) {
      const row = []
      for (let i = 0; i < across; i++) {
        const [p, n] = at(i / cols, j / rows)
        row.push(this.vertex(p, n, [i / cols, j / rows]))
      }
      corners.push(row)
    }
    const at2 = (i, j) => corners[j % down][i % across]
    for (let j = 0; j < rows; j++)
      for (let i = 0; i < cols; i++) {
        const [a, b, c, d] = [at2(i, j), at2(i + 1, j), at2(i, j + 1), at2(i + 1, j + 1)]
        if (flip) {
          this.triangle(a, c, b)
          this.triangle(b, c, d)
        } else {
          this.triangle(a, b, c)
          this.triangle(b, d, c)
        }
      }
    return corners
  }

  /** A fan closing the ring of `rim` corners (their positions) around `centre`, facing `normal`. */
  cap(centre, rim, normal, flip) {
    const middle = this.vertex(centre, normal, [0.5, 0.5])
    const ring = rim.map(([position], i) => {
      const a = (i / rim.length) * Math.PI * 2
      return this.corner(position, normal, [0.5 + Math.cos(a) / 2, 0.5 + Math.sin(a) / 2])
    })
    ring.forEach((corner, i) => {
      const next = ring[(i + 1) % ring.length]
      if (flip) this.triangle(middle, next, corner)
      else this.triangle(middle, corner, next)
    })
  }
}

// Axis frames: the axis direction and two unit vectors across it (right-handed).
const FRAMES = {
  x: [
    [1, 0, 0],
    [0, 1, 0],
    [0, 0, 1],
  ],
  y: [
    [0, 1, 0],
    [0, 0, 1],
    [1, 0, 0],
  ],
  z: [
    [0, 0, 1],
    [1, 0, 0],
    [0, 1, 0],
  ],
}

/** A box from corner `lo` to `hi`, each face a grid of `n` × `n` cells. */
function box(mesh, lo, hi, n = 1) {
  const size = hi.map((h, k) => h - lo[k])
  for (const k of [0, 1, 2]) {
    const [a, b] = [(k + 1) % 3, (k + 2) % 3]
    for (const side of [0, 1]) {
      const normal = [0, 0, 0]
      normal[k] = side ? 1 : -1
      mesh.grid(
        n,
        n,
        (u, v) => {
          const p = [0, 0, 0]
          p[k] = side ? hi[k] : lo[k]
          p[a] = lo[a] + u * size[a]
          p[b] = lo[b] + v * size[b]
          return [p, normal]
        },
        { flip: side === 0 },
      )
    }
  }
}

/**
 * A cylinder along `axis` ('x', 'y' or 'z') through the point `at` (the two coordinates across the axis count),
 * from `from` to `to` along it; closed with caps unless `open`.
 */
function cylinder(mesh, axis, at, radius, from, to, segments, rings = 1, open = false) {
  const [d, e1, e2] = FRAMES[axis]
  const centre = (t) => at.map((x, k) => (d[k] ? t : x))
  const rows = mesh.grid(
    segments,
    rings,
    (u, v) => {
      const a = u * Math.PI * 2
      const normal = e1.map((x, k) => Math.cos(a) * x + Math.sin(a) * e2[k])
      const c = centre(from + v * (to - from))
      return [c.map((x, k) => x + radius * normal[k]), normal]
    },
    { wrapU: true },
  )
  if (open) return
  const down = d.map((x) => -x)
  const forward = from < to
  mesh.cap(centre(from), rows[0], forward ? down : d, forward)
  mesh.cap(centre(to), rows[rows.length - 1], forward ? d : down, !forward)
}

/** A ring of rope around the drum axis (z) at `z`: a torus of `around` × `tube` cells. */
function ropeRing(mesh, z, major, minor, around, tube) {
  mesh.grid(
    around,
    tube,
    (u, v) => {
      const a = u * Math.PI * 2
      const b = v * Math.PI * 2
      const radial = [Math.cos(a), Math.sin(a), 0]
      const normal = [radial[0] * Math.cos(b), radial[1] * Math.cos(b), Math.sin(b)]
      const r = major + minor * Math.cos(b)
      return [[DRUM.x + r * radial[0], DRUM.y + r * radial[1], z + minor * Math.sin(b)], normal]
    },
    { wrapU: true, wrapV: true },
  )
}

/** A bolt head: a short hexagonal-ish cylinder along `axis`. */
const bolt = (mesh, axis, at, from, to, segments) => cylinder(mesh, axis, at, 3, from, to, segments)

/** The valve cartridge under annotation `i`: its outer end face is centred on the annotation's tip. */
function cartridge(mesh, i, segments) {
  const { point, axis, base } = ANNOTATION_POINTS[i]
  const name = axis.replace('-', '')
  const k = { x: 0, y: 1, z: 2 }[name]
  cylinder(mesh, name, point, 4.5, base, point[k], segments, 2)
  // The hexagonal nut at the cartridge's foot.
  cylinder(mesh, name, point, 6.5, base, base + (point[k] > base ? 1 : -1), 6)
}

/** The groups in file order with what each holds; `s` scales the tessellation. */
function groups(s) {
  const seg = (n) => Math.max(6, Math.round(n * s))
  const list = []
  const add = (name, build) => list.push({ name, build })
  const solid1 = (k) => (k === 0 ? 'Solid1' : `Solid1:${k}`)
  const solid2 = (k) => (k === 0 ? 'Solid2' : `Solid2:${k}`)
  const srf1 = (k) => (k === 0 ? 'Srf1' : `Srf1:${k}`)

  // Bolts: 27 on each side plate around the drum, then 16 on the valve block.
  const plateBolt = (k) => (m) => {
    // On the lower arc only: the plate's upper part carries the annotated cartridges.
    const side = k < 27 ? 0 : 1
    const a = ((-200 + (220 * (k % 27)) / 26) * Math.PI) / 180
    const at = [DRUM.x + 60 * Math.cos(a), Math.max(14, DRUM.y + 60 * Math.sin(a)), 0]
    if (side === 0) bolt(m, 'z', at, 27, 24, seg(40))
    else bolt(m, 'z', at, 240, 243, seg(40))
  }
  const blockBolt = (k) => (m) => bolt(m, 'x', [0, k < 8 ? 143 : 159, 96 + (k % 8) * 12.5], 140, 142, seg(40))
  const ropeZ = (k) => 50 + k * 7.5 + 3.75
  const rope = (k) => (m) => ropeRing(m, ropeZ(k), 43.7, 3.7, seg(224), seg(26))

  // 0: the base frame (its extents are the model's in x and z).
  add(solid1(0), (m) => box(m, [0, 0, 0], [190.7, 8, 267.4], seg(24)))
  // 1–19: feet, the side plates, the drum's flanges and hub, uprights and stays.
  const feet = [
    [6, 6],
    [184.7, 6],
    [6, 261.4],
    [184.7, 261.4],
  ]
  feet.forEach(([x, z], k) => add(solid1(k + 1), (m) => cylinder(m, 'y', [x, 0, z], 5, 8, 11, seg(48), 2)))
  add(solid1(5), (m) => box(m, [10, 8, 27], [180, 140, 39], seg(20)))
  add(solid1(6), (m) => box(m, [10, 8, 228], [180, 140, 240], seg(20)))
  add(solid1(7), (m) => cylinder(m, 'z', [DRUM.x, DRUM.y, 0], 52, 39, 47, seg(120), 2))
  add(solid1(8), (m) => cylinder(m, 'z', [DRUM.x, DRUM.y, 0], 52, 220, 228, seg(120), 2))
  add(solid1(9), (m) => cylinder(m, 'z', [DRUM.x, DRUM.y, 0], 14, 39, 228, seg(64), 8))
  for (let k = 10; k < 20; k++) {
    const x = 20 + ((k - 10) % 5) * 37.5
    const z = k < 15 ? 15 : 252
    add(solid1(k), (m) => cylinder(m, 'y', [x, 0, z], 4, 8, 20, seg(48), 2))
  }
  // 20–73: bolts of the side plates.
  for (let k = 0; k < 54; k++) add(solid2(k), plateBolt(k))
  // 74: the hydraulic motor.
  add(solid1(20), (m) => cylinder(m, 'z', [DRUM.x, DRUM.y, 0], 32, 248, 267.4, seg(160), 12))
  // 75–84: rope rings, then 85: the drum's shell.
  for (let k = 0; k < 10; k++) add(srf1(k), rope(k))
  add(srf1(10), (m) => cylinder(m, 'z', [DRUM.x, DRUM.y, 0], 40, 47, 220, seg(240), seg(60), true))
  // 86–104: the beam over the drum, the valve block with its legs, side blocks, the nine annotated cartridges and
  // the mount of the one under the valve block.
  add(solid1(21), (m) => box(m, [20, 105.5, 39], [175, 110, 228], seg(24)))
  add(solid1(22), (m) => box(m, [50, 135, 90], [140, 167, 188], seg(24)))
  const legs = [
    [56, 96],
    [134, 96],
    [56, 182],
    [134, 182],
  ]
  legs.forEach(([x, z], k) => add(solid1(23 + k), (m) => cylinder(m, 'y', [x, 0, z], 4, 110, 135, seg(48), 4)))
  add(solid1(27), (m) => box(m, [150, 110, 165], [164, 126, 186], seg(8)))
  add(solid1(28), (m) => box(m, [30, 110, 150], [60, 116, 195], seg(8)))
  add(solid1(29), (m) => box(m, [140, 110, 200], [172, 114, 225], seg(8)))
  for (let k = 0; k < 9; k++) add(solid1(30 + k), (m) => cartridge(m, k, seg(64)))
  add(solid1(39), (m) => box(m, [85, 110, 133], [95, 124, 148], seg(8)))
  // 105–117: the remaining rope rings.
  for (let k = 10; k < ROPE_RINGS; k++) add(srf1(k + 1), rope(k))
  // 118–123: six cartridges on top of the valve block (the model's highest point).
  for (let k = 0; k < 6; k++) {
    const at = [65 + (k % 3) * 30, 0, k < 3 ? 120 : 160]
    add(solid1(40 + k), (m) => cylinder(m, 'y', at, 6, 167, 178.8, seg(64), 4))
  }
  // 124–139: bolts of the valve block.
  for (let k = 0; k < 16; k++) add(solid2(54 + k), blockBolt(k))
  // 140: the brake housing; 141: the gearbox.
  add(solid1(47), (m) => cylinder(m, 'z', [DRUM.x, DRUM.y, 0], 34, 10, 24, seg(160), 6))
  add(solid1(46), (m) => box(m, [63, 26, 240], [127, 90, 248], seg(16)))
  // 142–145: guards over the gear side, the last one the name plate.
  add(srf1(24), (m) => box(m, [8, 8, 243], [12, 60, 262], seg(6)))
  add(srf1(25), (m) => box(m, [178.7, 8, 243], [182.7, 60, 262], seg(6)))
  add(srf1(26), (m) => box(m, [20, 8, 2], [170, 30, 4], seg(12)))
  add(srf1(27), null)
  return list
}

/**
 * The name plate: a flat strip of `vertices` vertices in pairs (one odd vertex closes it) carrying exactly
 * `triangles` triangles, the strip's own and, beyond those, the same triangles once more facing the other way.
 */
function namePlate(mesh, vertices, triangles) {
  const pairs = Math.floor(vertices / 2)
  const normal = [0, 0, -1]
  const corners = []
  for (let i = 0; i < pairs; i++) {
    const x = 60 + (70 * i) / (pairs - 1)
    corners.push(mesh.vertex([x, 12, 1.5], normal, [i / (pairs - 1), 0]))
    corners.push(mesh.vertex([x, 24, 1.5], normal, [i / (pairs - 1), 1]))
  }
  const strip = []
  for (let i = 0; i + 1 < pairs; i++) strip.push([2 * i, 2 * i + 2, 2 * i + 1], [2 * i + 1, 2 * i + 2, 2 * i + 3])
  if (vertices % 2) {
    corners.push(mesh.vertex([130.5, 18, 1.5], normal, [1, 0.5]))
    strip.push([2 * pairs - 1, 2 * pairs - 2, 2 * pairs])
  }
  const extra = triangles - strip.length
  if (extra < 0 || extra > strip.length) throw new Error(`the name plate cannot hold ${triangles} triangles`)
  for (const [a, b, c] of strip) mesh.triangle(corners[a], corners[b], corners[c])
  for (const [a, b, c] of strip.slice(0, extra)) mesh.triangle(corners[a], corners[c], corners[b])
}

// Numbers as a CAD export writes them: a fixed count of decimals, never a negative zero.
const DIGITS = 12
const num = (x) => (Math.abs(x) < 0.5 * 10 ** -DIGITS ? 0 : x).toFixed(DIGITS)

/**
 * The model's text. `detail` 1 is the page's model with its exact counts; below 1 the same groups and cartridges
 * with fewer vertices (the name plate then a small strip).
 */
export function hl40Model({ detail = 1 } = {}) {
  const list = groups(detail)
  const meshes = list.map(({ build }) => {
    const mesh = new Mesh()
    if (build) build(mesh)
    return mesh
  })
  const plate = meshes[meshes.length - 1]
  const usedVertices = meshes.reduce((sum, m) => sum + m.count, 0)
  const usedTriangles = meshes.reduce((sum, m) => sum + m.f.length / 9, 0)
  if (detail === 1) namePlate(plate, FULL_VERTICES - usedVertices, FULL_TRIANGLES - usedTriangles)
  else namePlate(plate, 40, 38)

  // Material switches: frame, drum and rope, valves, motor side, name plate.
  const materials = new Map([
    [0, 'frame'],
    [75, 'drum'],
    [86, 'valves'],
    [140, 'drive'],
    [145, 'plate'],
  ])
  const out = ['# HL40 winch with clutch (stand-in model)', 'mtllib ZELMO-10000004.mtl']
  const base = [1, 1, 1] // the file's first position, texture and normal indices of the next group
  list.forEach(({ name }, index) => {
    const mesh = meshes[index]
    const lines = [`g ${name}`]
    if (materials.has(index)) lines.push(`usemtl ${materials.get(index)}`)
    for (let i = 0; i < mesh.v.length; i += 3)
      lines.push(`v ${num(mesh.v[i])} ${num(mesh.v[i + 1])} ${num(mesh.v[i + 2])}`)
    for (let i = 0; i < mesh.t.length; i += 2) lines.push(`vt ${num(mesh.t[i])} ${num(mesh.t[i + 1])}`)
    for (let i = 0; i < mesh.n.length; i += 3)
      lines.push(`vn ${num(mesh.n[i])} ${num(mesh.n[i + 1])} ${num(mesh.n[i + 2])}`)
    const corner = (i) => `${mesh.f[i] + base[0]}/${mesh.f[i + 1] + base[1]}/${mesh.f[i + 2] + base[2]}`
    for (let i = 0; i < mesh.f.length; i += 9) lines.push(`f ${corner(i)} ${corner(i + 3)} ${corner(i + 6)}`)
    base[0] += mesh.count
    base[1] += mesh.t.length / 2
    base[2] += mesh.n.length / 3
    out.push(lines.join('\n'))
  })
  return `${out.join('\n')}\n`
}

export default function generate(out) {
  const dir = path.join(out, 'public', 'assets')
  mkdirSync(dir, { recursive: true })
  writeFileSync(path.join(dir, MODEL_FILE), hl40Model())
}
