import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createReviewQueue, displayValue, nextShip, valuesDiffer } from '@/features/admin/sdirReview'
import { fakeService, json, later, type Call } from '../support/fakeService'

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

describe('values', () => {
  it.each([
    ['Ola', 'OLA', true],
    [' 2010 ', 2010, false],
    [null, '', false],
    [undefined, '  ', false],
    ['x', undefined, true],
    ['a  b', 'a b', true],
    [2010.5, '2010.5', false],
  ])('%j against %j differs: %s', (a, b, differs) => {
    expect(valuesDiffer(a, b)).toBe(differs)
  })

  it.each([
    [null, '–'],
    [undefined, '–'],
    ['', '–'],
    [0, '0'],
    [' x ', ' x '],
  ])('%j shows as %j', (value, text) => {
    expect(displayValue(value)).toBe(text)
  })
})

describe('the ship after a marked one', () => {
  it.each([
    [['a', 'b', 'c', 'd'], 2, 'c'],
    [['a', 'b', 'c', 'd'], 4, 'd'],
    [[], 0, null],
    [['a', 'b'], -1, 'a'],
  ])('among %j at %i: %j', (shown, at, next) => {
    expect(nextShip(shown, at)).toBe(next)
  })
})

const queue = [1, 2, 3, 4, 5].map((id) => ({ ship_id: id, name: `Skip ${id}`, sdir_name: '', mmsi: 257000000 + id }))
const ship = (id: number) => ({ ship_id: id, name: `Skip ${id}`, sdir_name: `SKIP ${id}`, yard_2: 'Eget verft' })

/** A page state over the five-ship queue; `write` answers the PATCH requests. */
async function reviewPage(write: (call: Call) => Response | Promise<Response> = () => json({ success: true })) {
  const calls = fakeService((call) => {
    if (call.url.endsWith('/list/new')) return json({ success: true, data: queue })
    const shipMatch = /\/ship\/(\d+)$/.exec(call.url)
    if (shipMatch) return json({ success: true, data: ship(Number(shipMatch[1])) })
    return write(call)
  })
  const page = createReviewQueue()
  await page.loadReviewQueue()
  return { page, calls }
}

describe('marking ships', () => {
  it.each([
    ['the middle ship', 3, '', 4],
    ['the last ship', 5, '', 4],
    ['a ship the search hides', 2, 'skip 4', 4],
    ['the only ship the search lets through', 3, 'skip 3', null],
  ])('%s moves on', async (_, chosen, search, next) => {
    const { page, calls } = await reviewPage()
    await page.loadReviewShip(chosen)
    page.state.search = search
    await page.setReviewStatus('ok')
    expect(calls.find((c) => c.method === 'PATCH')).toMatchObject({ body: { status: 'ok' } })
    expect(page.state.queue.map((s) => s.ship_id)).not.toContain(chosen)
    expect(page.state.ship?.ship_id ?? null).toBe(next)
    expect(page.state.detailLoading).toBe(false)
  })

  it('ends with no ship when the only ship is marked', async () => {
    const { page } = await reviewPage()
    page.state.queue = page.state.queue.slice(0, 1)
    await page.setReviewStatus('vis_senere')
    expect(page.state.ship).toBeNull()
    expect(page.state.queue).toEqual([])
  })

  it.each([
    ['{success: false}', () => json({ success: false, message: 'Nei' })],
    ['a 500', () => json({ message: 'Feil' }, 500)],
  ])('keeps the ship after a refusal as %s', async (_, refusal) => {
    const { page } = await reviewPage(refusal)
    await page.setReviewStatus('ok')
    expect(page.state).toMatchObject({ saveMessage: 'Feil ved statusoppdatering.', saveKind: 'error' })
    expect(page.state.queue).toHaveLength(5)
    expect(page.state.ship?.ship_id).toBe(1)
    await page.adoptField('name')
    expect(page.state).toMatchObject({ saveMessage: 'Feil ved oppdatering.', saveKind: 'error' })
    expect(page.state.ship?.name).toBe('Skip 1')
  })
})

describe('fields', () => {
  it('fills inputs from the register, or the own value without one, and writes trimmed text or null', async () => {
    const { page, calls } = await reviewPage((call) =>
      // An empty body and a body without `success` both count as success.
      call.body && (call.body as { field: string }).field === 'name' ? new Response('') : json({ ok: 1 }),
    )
    expect(page.state.inputs).toMatchObject({ name: 'SKIP 1', yard_2: 'Eget verft', call_sign: '' })
    page.state.inputs.name = '  Ny  '
    await page.adoptField('name')
    await page.adoptField('call_sign')
    expect(calls.filter((c) => c.method === 'PATCH').map((c) => [c.url.replace(/.*review/, ''), c.body])).toEqual([
      ['/1/field', { field: 'name', value: 'Ny' }],
      ['/1/field', { field: 'call_sign', value: null }],
    ])
    expect(page.state.ship).toMatchObject({ name: 'Ny', call_sign: null })
    expect(page.state).toMatchObject({ saveMessage: 'Feltet ble oppdatert.', saveKind: 'success' })
    expect(page.state.inputs.name).toBe('  Ny  ')
  })
})

describe('choosing ships', () => {
  it('shows the ship clicked last, whatever order the replies come in', async () => {
    const slow = later<Response>()
    const calls = fakeService((call) => {
      if (call.url.endsWith('/list/new')) return json({ success: true, data: queue })
      if (call.url.endsWith('/ship/2')) return slow.promise
      return json({ success: true, data: ship(Number(call.url.split('/').pop())) })
    })
    const page = createReviewQueue()
    await page.loadReviewQueue()
    const first = page.loadReviewShip(2)
    await page.loadReviewShip(3)
    slow.resolve(json({ success: true, data: ship(2) }))
    await first
    expect(page.state.ship?.ship_id).toBe(3)
    expect(page.state.inputs.name).toBe('SKIP 3')
    expect(page.state.detailLoading).toBe(false)
    expect(calls).toHaveLength(4)
  })

  it('shows its own texts for a failed queue and a ship missing from the reply', async () => {
    let queueReply = json({ message: 'nede' }, 502)
    fakeService((call) => (call.url.endsWith('/list/new') ? queueReply : json({ success: true })))
    const page = createReviewQueue()
    await page.loadReviewQueue()
    expect(page.state).toMatchObject({ error: 'Kunne ikke laste data.', queue: [], detailLoading: false })
    queueReply = json({ success: true, data: 'not a list' })
    await page.loadReviewQueue()
    expect(page.state).toMatchObject({ error: '', queue: [], ship: null })
    await page.loadReviewShip(9)
    expect(page.state.error).toBe('Kunne ikke laste skip.')
  })
})
