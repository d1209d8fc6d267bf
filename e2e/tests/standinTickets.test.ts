// The stand-in's ticket resource, on ports of its own: the groups, the caller from the token, the rights it
// enforces (with a status that does not sign the page out), the activity it writes and the uploads it refuses.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startStandin, type RunningStandin } from '../standin/server'
import { serviceToken } from '../support/standin'
import { SAMPLE_SHIPS } from '../standin/shipSamples'

const SECRET = 'test-secret'
let standin: RunningStandin
let api: string
let ola: string
let kari: string

async function call(path: string, token: string, init: RequestInit = {}) {
  const reply = await fetch(`${api}${path}`, {
    ...init,
    headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', ...(init.headers ?? {}) },
  })
  const text = await reply.text()
  return { status: reply.status, body: text ? JSON.parse(text) : null }
}
const send = (method: string, body: unknown): RequestInit => ({ method, body: JSON.stringify(body) })

const signIn = (email: string, password: string) => serviceToken({ email, password }, standin.authBase)

beforeAll(async () => {
  standin = await startStandin({
    authPort: 0,
    apiPort: 0,
    testSecret: SECRET,
    users: [
      { email: 'ola.nordmann@zelmo.no', password: 'a', name: 'Ola Nordmann' },
      { email: 'kari@zelmo.no', password: 'b', name: 'Kari' },
    ],
  })
  api = `${standin.apiBase}/v3/support/tickets`
  ola = await signIn('ola.nordmann@zelmo.no', 'a')
  kari = await signIn('kari@zelmo.no', 'b')
})
afterAll(() => standin.close())

describe('the ticket lists', () => {
  it('split the seeded tickets into NEW, ACTIVE and ARCHIVE by status, with every status present', async () => {
    const groups: Record<string, Array<{ status: string }>> = {}
    for (const group of ['NEW', 'ACTIVE', 'ARCHIVE']) groups[group] = (await call(`?group=${group}`, ola)).body.data
    expect(new Set(groups.NEW.map((t) => t.status))).toEqual(new Set(['OPEN']))
    expect(new Set(groups.ACTIVE.map((t) => t.status))).toEqual(
      new Set(['IN_PROGRESS', 'WAITING_CUSTOMER', 'WAITING_PARTS', 'NO_RESPONSE_FROM_CUSTOMER']),
    )
    expect(new Set(groups.ARCHIVE.map((t) => t.status))).toEqual(new Set(['RESOLVED', 'CLOSED']))
    const all = (await call('', ola)).body.data as Array<{ assigned_user_id: unknown; unread_mention_count: number }>
    expect(all.length).toBe(groups.NEW.length + groups.ACTIVE.length + groups.ARCHIVE.length)
    expect(all.some((t) => t.assigned_user_id === null)).toBe(true)
    expect(all.some((t) => t.unread_mention_count > 0)).toBe(true)
  })

  it('marks the caller in the users list and on a ticket', async () => {
    const users = (await call('/users', kari)).body.data as Array<{ email: string; is_current_user: boolean }>
    expect(users.filter((u) => u.is_current_user).map((u) => u.email)).toEqual(['kari@zelmo.no'])
    const ticket = (await call('/1', kari)).body.data
    const me = users.find((u) => u.is_current_user) as unknown as { id: number }
    expect(ticket.current_user_id).toBe(me.id)
  })
})

describe('changes and rights', () => {
  // A ticket as the creation form sends it.
  const draft = {
    ship_id: 12,
    ship_name: 'Havørn',
    ship_uncertain: false,
    ship_identification_info: null,
    product_id: 1,
    priority: 2,
    assigned_user_id: null,
    short_comment: 'Lekkasje',
    summary: '',
  }
  it("refuses a non-creator's description change with 409 and a message, takes the rest, and logs each change", async () => {
    const { id } = (await call('', ola, send('POST', draft))).body.data
    const refused = await call(`/${id}`, kari, send('PATCH', { summary: 'Min tekst' }))
    expect([refused.status, refused.body.message]).toEqual([
      409,
      'Bare den som opprettet ticketen kan endre beskrivelsen.',
    ])
    // The same description sent back unchanged is no change of it.
    expect(
      (
        await call(
          `/${id}`,
          kari,
          send('PATCH', { status: 'RESOLVED', short_comment: 'Lekkasje', resolution_summary: '' }),
        )
      ).status,
    ).toBe(200)
    expect((await call(`/${id}`, kari, send('PATCH', { status: 'OPEN' }))).body.data.status).toBe('OPEN')
    expect((await call(`/${id}/assignee`, kari, send('PATCH', { assigned_user_id: null }))).status).toBe(200)
    expect((await call(`/${id}`, kari, send('PATCH', { product_id: 3 }))).status).toBe(200)
    const actions = (await call(`/${id}/activity`, ola)).body.data.map((a: { action: string }) => a.action)
    expect(actions).toEqual([
      'CREATED',
      'RESOLVED',
      'STATUS_CHANGED',
      'REOPENED',
      'STATUS_CHANGED',
      'ASSIGNEE_CHANGED',
      'PRODUCT_CHANGED',
    ])
    const ticket = (await call(`/${id}`, ola)).body.data
    expect([ticket.resolution_summary, ticket.status, ticket.product_id]).toEqual([null, 'OPEN', 3])
  })

  it.each([
    ['no ship', { ship_id: null }, 'Velg et fartøy.'],
    [
      'an uncertain ship without a name',
      { ship_uncertain: true, ship_id: null, ship_name: '  ' },
      'Skriv inn navnet på fartøyet.',
    ],
    ['an uncertain ship with an id', { ship_uncertain: true }, 'Et usikkert fartøy kan ikke ha fartøy-ID.'],
    ['priority 5', { priority: 5 }, 'Prioriteten må være fra 1 til 4.'],
    ['an unknown product', { product_id: 99 }, 'Ukjent produkt.'],
    ['a title of 101 characters', { short_comment: 'x'.repeat(101) }, 'Feltet short_comment er for langt.'],
    ['a blank title', { short_comment: '   ' }, 'Den korte kommentaren kan ikke være tom.'],
    [
      'hints of 501 characters',
      { ship_identification_info: 'x'.repeat(501) },
      'Feltet ship_identification_info er for langt.',
    ],
  ])('refuses a new ticket with %s', async (_label, changes, message) => {
    const reply = await call('', ola, send('POST', { ...draft, ...changes }))
    expect([reply.status, reply.body.message]).toEqual([400, message])
  })

  it('takes an uncertain ship by its name alone', async () => {
    const reply = await call(
      '',
      ola,
      send('POST', { ...draft, ship_uncertain: true, ship_id: null, ship_name: 'Ukjent' }),
    )
    expect(reply.status).toBe(200)
    const ticket = (await call(`/${reply.body.data.id}`, ola)).body.data
    expect([ticket.ship_id, ticket.ship_name]).toEqual([null, 'Ukjent'])
  })

  it.each([
    ['an unknown status', { status: 'DONE' }, 'Ukjent status.'],
    ['a blank title', { short_comment: '  ' }, 'Problemstillingen kan ikke være tom.'],
    ['an unknown field', { owner: 1 }, 'Ukjent felt: owner.'],
  ])('refuses %s with 400', async (_label, changes, message) => {
    const reply = await call('/2', ola, send('PATCH', changes))
    expect([reply.status, reply.body.message]).toEqual([400, message])
  })

  it("refuses another author's update edit, and a file that is no picture", async () => {
    const { id } = (await call('/3/comments', ola, send('POST', { comment: 'Sjekket' }))).body.data
    const refused = await call(`/3/comments/${id}`, kari, send('PATCH', { comment: 'Endret' }))
    expect([refused.status, refused.body.message]).toEqual([409, 'Bare forfatteren kan endre oppdateringen.'])
    const form = new FormData()
    form.set('image', new Blob(['hei']), 'notat.txt')
    const upload = await fetch(`${api}/3/images`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${ola}` },
      body: form,
    })
    expect([upload.status, ((await upload.json()) as { message: string }).message]).toEqual([
      400,
      '«notat.txt» er ikke et bilde.',
    ])
    const png = new FormData()
    png.set('image', new Blob([Buffer.from('89504e470d0a1a0a0000', 'hex')]), 'a.png')
    png.set('comment_id', String(id))
    expect(
      (await fetch(`${api}/3/images`, { method: 'POST', headers: { Authorization: `Bearer ${ola}` }, body: png }))
        .status,
    ).toBe(200)
    const images = (await call('/3/images', ola)).body.data as Array<{ url: string; comment_id: number }>
    const file = await fetch(`${standin.apiBase}/v3${images.at(-1)!.url}`, {
      headers: { Authorization: `Bearer ${ola}` },
    })
    expect([file.headers.get('content-type'), images.at(-1)!.comment_id]).toEqual(['image/png', id])
  })

  it('answers the ship record with its order lines, and refuses without a token', async () => {
    const ship = await call('', ola).then(() =>
      fetch(`${standin.apiBase}/v3/ship/info?ship_id=12`, { headers: { Authorization: `Bearer ${ola}` } }),
    )
    const info = ((await ship.json()) as { data: { name: string; po_array: string } }).data
    expect(info.name).toBe('Havørn')
    expect(JSON.parse(info.po_array).length).toBeGreaterThan(0)
    expect((await fetch(`${api}/1`)).status).toBe(401)
  })

  it('gives each sample ship one name and MMSI in every endpoint that lists it', async () => {
    const get = async (path: string) =>
      (
        (await (await fetch(`${standin.apiBase}${path}`, { headers: { Authorization: `Bearer ${ola}` } })).json()) as {
          data: unknown
        }
      ).data
    const list = ((await get('/v3/ship/list?filter=all')) as { ships: Record<string, unknown>[] }).ships
    const general = (await get('/v3/sync/general')) as Record<string, unknown>[]
    const ticketShips = (await get('/v3/support/tickets/ships')) as Record<string, unknown>[]
    for (const ship of SAMPLE_SHIPS) {
      const id = ship.ship_id
      const info = (await get(`/v3/ship/info?ship_id=${id}`)) as Record<string, unknown>
      const listed = list.find((row) => row.ship_id === id)!
      const synced = general.find((row) => Number(row.ship_id) === id)!
      const forTickets = ticketShips.find((row) => row.ship_id === id)!
      expect([listed.name, synced.name, info.name, forTickets.name], `ship ${id}`).toEqual(Array(4).fill(ship.name))
      expect(String(listed.mmsi), `ship ${id}`).toBe(String(info.mmsi))
    }
  })
})
