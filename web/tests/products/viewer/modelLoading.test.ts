// @vitest-environment node
// Getting a large model on screen without holding up the page: the parse in a worker (bytes handed over, not
// copied; the page's own parse when the worker is refused or dies; a worker the route started early taken over) and
// the parts revealed a batch per frame, each drawn and pickable only from its batch on, all of them at the end.
import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  BufferGeometry,
  Float32BufferAttribute,
  Group,
  Mesh,
  MeshStandardMaterial,
  PerspectiveCamera,
  Raycaster,
  Vector2,
} from 'three'
import { parseObjText, prepareModel, treeToData } from '@/features/products/viewer/objModel'
import { fetchAndParseModel, parseModelBytes } from '@/features/products/viewer/parseModel'
import { EARLY_PARSE_KEPT_MS, parseModelEarly } from '@/features/products/viewer/parseWorker'
import {
  FIRST_BATCH_BYTES,
  FRAME_TARGET_MS,
  geometryBytes,
  holdBack,
  revealInBatches,
} from '@/features/products/viewer/revealModel'

const OBJ = `v 0 0 0\nv 4 0 0\nv 0 2 0\nv 0 0 1\ng Plate\nf 1 2 3\ng Wire\nl 1 2\ng Stay\nf 1 3 4\n`
const bytesOf = (text: string) => new TextEncoder().encode(text).buffer as ArrayBuffer

/**
 * How a stand-in worker behaves: its script refused, or started; and then parsing (an address's file fetched from
 * `served`), dying with its job, or failing to fetch.
 */
type Behaviour = 'refused' | 'parses' | 'dies' | 'cannot fetch'
const served: Record<string, string> = { 'http://app.test/model.obj': OBJ }

function fakeWorker(behaviour: Behaviour) {
  const made: { terminated: boolean; received: ArrayBuffer[]; jobs: number }[] = []
  class FakeWorker {
    onmessage: ((event: { data: unknown }) => void) | null = null
    onerror: ((event: { preventDefault: () => void }) => void) | null = null
    state = { terminated: false, received: [] as ArrayBuffer[], jobs: 0 }
    constructor() {
      made.push(this.state)
      setTimeout(() => {
        if (behaviour === 'refused') this.fail()
        else this.reply({ ready: true })
      })
    }
    private reply(data: unknown, transfer: ArrayBuffer[] = []) {
      if (this.state.terminated) return
      // Across threads a message is cloned, its transfer list moved: the same here.
      const crossed = structuredClone(data, { transfer })
      setTimeout(() => this.onmessage?.({ data: crossed }))
    }
    private fail() {
      setTimeout(() => this.onerror?.({ preventDefault: () => undefined }))
    }
    postMessage(job: ArrayBuffer | { url: string }, transfer: ArrayBuffer[] = []) {
      const received = structuredClone(job, { transfer })
      this.state.jobs++
      if (behaviour === 'dies') return this.fail()
      let text: string
      if (received instanceof ArrayBuffer) {
        this.state.received.push(received)
        text = new TextDecoder().decode(received)
      } else if (behaviour === 'cannot fetch' || !(received.url in served)) return this.reply({ fetchFailed: true })
      else {
        text = served[received.url]!
        this.reply({ fetched: true })
      }
      const { objects, transfer: out } = treeToData(parseObjText(text))
      this.reply({ objects }, out)
    }
    terminate() {
      this.state.terminated = true
    }
  }
  vi.stubGlobal('Worker', FakeWorker)
  return made
}

const shape = (tree: Group) =>
  tree.children.map((c) => [c.type, c.name, Array.from((c as Mesh).geometry.getAttribute('position').array)])

describe('the parse off the page', () => {
  afterEach(() => vi.unstubAllGlobals())

  it.each<[Behaviour, boolean, number]>([
    // behaviour, bytes handed over (left empty here), reads again
    ['parses', true, 0],
    ['refused', false, 0],
    ['dies', true, 1],
  ])(
    'gives the loader’s tree when the worker %s (bytes moved: %s, read again: %i)',
    async (behaviour, moved, rereads) => {
      const workers = fakeWorker(behaviour)
      const bytes = bytesOf(OBJ)
      const readAgain = vi.fn(async () => bytesOf(OBJ))
      const tree = await parseModelBytes(bytes, readAgain)
      expect(shape(tree)).toEqual(shape(parseObjText(OBJ)))
      expect(bytes.byteLength === 0).toBe(moved)
      expect(readAgain).toHaveBeenCalledTimes(rereads)
      expect(workers.map((w) => w.terminated)).toEqual([true])
    },
  )

  it.each<[Behaviour, number]>([
    // behaviour, fetches on the page
    ['parses', 0],
    ['refused', 1],
    ['dies', 1],
    ['cannot fetch', 1],
  ])('fetches in the worker and gives the loader’s tree when it %s (fetched here: %i)', async (behaviour, here) => {
    const workers = fakeWorker(behaviour)
    const fetchHere = vi.fn(async () => bytesOf(OBJ))
    // Told once, while the parse is still on its way, and for a running worker only once it has its job.
    const running = vi.fn(() => ({ settled, jobs: workers[0]!.jobs }))
    // The download's end told once, before the parse's: by the worker that has the bytes, else as it ends.
    const fetched = vi.fn(() => ({ settled, byWorker: !workers[0]!.terminated }))
    let settled = false
    const tree = await fetchAndParseModel('http://app.test/model.obj', fetchHere, undefined, running, fetched).finally(
      () => (settled = true),
    )
    expect(shape(tree)).toEqual(shape(parseObjText(OBJ)))
    expect(fetchHere).toHaveBeenCalledTimes(here)
    expect(workers.map((w) => w.terminated)).toEqual([true])
    expect(running.mock.results.map((r) => r.value)).toEqual([
      { settled: false, jobs: behaviour === 'refused' ? 0 : 1 },
    ])
    expect(fetched.mock.results.map((r) => r.value)).toEqual([{ settled: false, byWorker: behaviour === 'parses' }])
  })

  it('rejects with the page’s own failure when neither the worker nor the page can fetch', async () => {
    fakeWorker('cannot fetch')
    const refused = new Error('Kunne ikke hente modellfilen. Prøv igjen.')
    await expect(fetchAndParseModel('http://app.test/model.obj', () => Promise.reject(refused))).rejects.toBe(refused)
  })

  it('brings the bounds along, so the page computes none, and they match the geometry', async () => {
    fakeWorker('parses')
    const tree = await parseModelBytes(bytesOf(OBJ), async () => bytesOf(OBJ))
    const own = parseObjText(OBJ)
    tree.children.forEach((child, i) => {
      const geometry = (child as Mesh).geometry
      expect(geometry.boundingBox).not.toBeNull()
      expect(geometry.boundingSphere).not.toBeNull()
      const expected = (own.children[i] as Mesh).geometry
      expected.computeBoundingBox()
      expected.computeBoundingSphere()
      expect(geometry.boundingBox).toEqual(expected.boundingBox)
      expect(geometry.boundingSphere).toEqual(expected.boundingSphere)
    })
    expect(prepareModel(tree, () => undefined).size).toBe(4)
  })

  describe('started by the page’s route before its viewer', () => {
    const ADDRESS = 'http://app.test/model.obj'
    afterEach(() => vi.useRealTimers())

    it.each<[Behaviour, number]>([
      // behaviour, fetches on the page
      ['parses', 0],
      ['dies', 1],
      ['cannot fetch', 1],
    ])(
      'is taken over by the viewer that asks for its address when it %s (fetched here: %i)',
      async (behaviour, here) => {
        vi.stubGlobal('location', { href: 'http://app.test/#/side' })
        const workers = fakeWorker(behaviour)
        parseModelEarly('/model.obj')
        // The job went out with the worker, before it said it runs; what it says meanwhile is kept.
        expect(workers.map((w) => w.jobs)).toEqual([1])
        await new Promise((resolve) => setTimeout(resolve, 20))
        const fetchHere = vi.fn(async () => bytesOf(OBJ))
        const running = vi.fn()
        const fetched = vi.fn()
        const tree = await fetchAndParseModel(ADDRESS, fetchHere, undefined, running, fetched)
        expect(shape(tree)).toEqual(shape(parseObjText(OBJ)))
        expect(fetchHere).toHaveBeenCalledTimes(here)
        expect(workers.map((w) => [w.jobs, w.terminated])).toEqual([[1, true]])
        expect([running.mock.calls.length, fetched.mock.calls.length]).toEqual([1, 1])
        // Once only: the next viewer starts its own.
        await fetchAndParseModel(ADDRESS, fetchHere)
        expect(workers).toHaveLength(2)
      },
    )

    it('is ended when no viewer takes it in time, and left alone by a viewer of another address', async () => {
      vi.useFakeTimers()
      vi.stubGlobal('location', { href: 'http://app.test/' })
      const workers = fakeWorker('parses')
      parseModelEarly('/model.obj')
      const other = fetchAndParseModel('http://app.test/other.obj', async () => bytesOf(OBJ))
      await vi.advanceTimersByTimeAsync(EARLY_PARSE_KEPT_MS - 1)
      await other
      expect(workers.map((w) => w.terminated)).toEqual([false, true])
      await vi.advanceTimersByTimeAsync(1)
      expect(workers[0]!.terminated).toBe(true)
      const tree = await Promise.all([
        fetchAndParseModel(ADDRESS, async () => bytesOf(OBJ)),
        vi.advanceTimersByTimeAsync(10),
      ])
      expect(shape(tree[0])).toEqual(shape(parseObjText(OBJ)))
      expect(workers).toHaveLength(3)
    })
  })

  it('ends the worker on an abort and rejects with an AbortError', async () => {
    const workers = fakeWorker('parses')
    const request = new AbortController()
    const parsed = parseModelBytes(bytesOf(OBJ), async () => bytesOf(OBJ), request.signal)
    request.abort()
    await expect(parsed).rejects.toMatchObject({ name: 'AbortError' })
    expect(workers[0]!.terminated).toBe(true)
  })
})

/** The sizes of the reveal's test parts are in units of a quarter of its first batch. */
const UNIT = FIRST_BATCH_BYTES / 4

/** A model of squares side by side along x (square i at x = 2i … 2i + 1), each padded to the given size in units. */
function modelOfSizes(sizes: number[]) {
  const tree = new Group()
  sizes.forEach((size, i) => {
    const floats = Math.max(9, Math.round((size * UNIT) / 4 / 9) * 9)
    const positions = new Float32Array(floats)
    // Two triangles of a unit square facing +z, the rest of the buffer degenerate at its corner.
    positions.set([0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0].slice(0, Math.min(18, floats)))
    for (let j = 0; j < floats; j += 3) positions[j] = positions[j]! + 2 * i
    const geometry = new BufferGeometry()
    geometry.setAttribute('position', new Float32BufferAttribute(positions, 3))
    tree.add(new Mesh(geometry, new MeshStandardMaterial()))
  })
  return prepareModel(tree, (id) => (id === 'part-1' ? '#ff0000' : undefined))
}

/** Runs a reveal whose draws take `drawMs(bytes)`; returns the batches (bytes and part count) and the result. */
async function reveal(model: Group, drawMs: (bytes: number) => number, stopAfter = Infinity) {
  const drawables = holdBack(model)
  const batches: { bytes: number; parts: number }[] = []
  let shown = 0
  const whole = await revealInBatches(drawables, {
    nextFrame: async () => undefined,
    draw: () => {
      const now = drawables.filter((d) => d.layers.test(new PerspectiveCamera().layers))
      const added = now.slice(shown)
      shown = now.length
      const bytes = added.reduce((sum, d) => sum + geometryBytes(d), 0)
      batches.push({ bytes, parts: added.length })
      return drawMs(bytes)
    },
    stopped: () => batches.length >= stopAfter,
  })
  return { batches, whole, drawables }
}

/** The part id under the centre of square i, seen from straight in front. */
function pickSquare(model: Group, i: number): string | undefined {
  const camera = new PerspectiveCamera(40, 1, 0.1, 1000)
  camera.position.set(2 * i + 0.5 + model.position.x, 0.5 + model.position.y, 50)
  camera.updateMatrixWorld()
  model.updateMatrixWorld(true)
  const ray = new Raycaster()
  ray.setFromCamera(new Vector2(0, 0), camera)
  return ray.intersectObject(model, true)[0]?.object.userData.partId
}

describe('revealing a model a batch per frame', () => {
  const sizes = [3, 0.5, 2, 1, 6, 0.25, 0.25, 1]

  it('reveals every part in order, each batch within its budget, and all are drawn, pickable and coloured at the end', async () => {
    const { model, parts } = modelOfSizes(sizes)
    // A renderer slower than foreseen: 100 ms per unit, so later batches take about FRAME_TARGET_MS worth.
    const { batches, whole } = await reveal(model, (bytes) => (bytes / UNIT) * 100)
    expect(whole).toBe(true)
    expect(batches.reduce((n, b) => n + b.parts, 0)).toBe(sizes.length)
    expect(batches[0]!.bytes).toBeLessThanOrEqual(FIRST_BATCH_BYTES)
    const budget = (FRAME_TARGET_MS / 100) * UNIT
    for (const batch of batches.slice(1)) expect(batch.parts === 1 || batch.bytes <= budget).toBe(true)
    expect(batches.length).toBeGreaterThan(3)
    sizes.forEach((_, i) => expect(pickSquare(model, i)).toBe(`part-${i}`))
    expect((parts.get('part-1')!.material as MeshStandardMaterial).color.getHexString()).toBe('ff0000')
  })

  it('takes the rest at once after a fast first frame', async () => {
    const { model } = modelOfSizes(sizes)
    const { batches } = await reveal(model, () => 1)
    expect(batches.map((b) => b.parts)).toEqual([2, sizes.length - 2])
  })

  it('leaves the rest out of sight and unpickable when the viewer goes meanwhile', async () => {
    const { model } = modelOfSizes(sizes)
    expect(pickSquare(model, 0)).toBe('part-0')
    const { whole, batches } = await reveal(model, (bytes) => (bytes / UNIT) * 100, 1)
    expect(whole).toBe(false)
    expect(batches).toEqual([{ bytes: expect.any(Number), parts: 2 }])
    expect(pickSquare(model, 1)).toBe('part-1')
    expect(pickSquare(model, 2)).toBeUndefined()
  })
})
