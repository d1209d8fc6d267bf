// Support tickets: the ticket resource with its lists, changes, updates, pictures, contacts, documents and activity
// log. The caller comes from the token; the support users are a few seeded staff plus every user of the stand-in.
// Only a ticket's creator may change its description and only an update's author may edit or delete it (refused
// with 409, since 401 and 403 sign the page out). Seeded with realistic tickets; `--tickets N` (or the test control)
// seeds N generated ones instead. Test controls: create a ticket as a given user, script faults, read the state.
import { HttpError, objectBody, ok, type Reply, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import type { User, UserStore } from '../users'
import { parseMultipart } from '../multipart'
import { SAMPLE_SHIPS, shipPicturePath, standinOrigin } from '../shipSamples'

const BASE = '/api/v3/support/tickets'
const STATUSES = [
  'OPEN',
  'IN_PROGRESS',
  'WAITING_CUSTOMER',
  'WAITING_PARTS',
  'NO_RESPONSE_FROM_CUSTOMER',
  'RESOLVED',
  'CLOSED',
] as const
const STATUS_LABELS: Record<string, string> = {
  OPEN: 'Ny',
  IN_PROGRESS: 'Under arbeid',
  WAITING_CUSTOMER: 'Venter på kunde',
  WAITING_PARTS: 'Venter på deler',
  NO_RESPONSE_FROM_CUSTOMER: 'Ingen respons fra kunde',
  RESOLVED: 'Løst',
  CLOSED: 'Lukket',
}
const PRODUCTS = [
  { id: 1, name: 'Thruster', color: '#1abbd1' },
  { id: 2, name: 'Styremaskin', color: 'hsl(35 90% 50%)' },
  { id: 3, name: 'Vinsj', color: '#8b5cf6' },
  { id: 4, name: 'Kran', color: '#22c55e' },
  { id: 5, name: 'Ventilblokk', color: 'ikke-en-farge' },
  { id: 6, name: 'Annet' },
]
const STAFF = [
  { id: 9001, username: 'kari.hansen', name: 'Kari Hansen', email: 'kari.hansen@zelmo.no' },
  { id: 9002, username: 'per.olsen', name: 'Per Olsen', email: 'per.olsen@zelmo.no' },
  { id: 9003, username: 'ingrid.berg', name: 'Ingrid Berg', email: 'ingrid.berg@zelmo.no' },
  { id: 9004, username: 'øystein.aas', name: 'Øystein Aas', email: 'oystein.aas@zelmo.no' },
  { id: 9005, username: 'siri.lunde', full_name: 'Siri Lunde', email: 'siri.lunde@zelmo.no' },
]
const MAX_TITLE = 100
const MAX_SHIP_NAME = 255
const MAX_SHIP_HINTS = 500
const MAX_EXTRA_SHIPS = 20_000
const MAX_TEXT = 20_000
const MAX_PICTURE_BYTES = 8 << 20
const MAX_TICKETS = 50_000

interface Comment {
  id: number
  author_id: number
  author_name: string
  comment: string
  created_at: string
  updated_at: string
}
interface Picture {
  id: number
  comment_id: number | null
  file_name: string
  type: string
  data: Buffer
  uploaded_by_name: string
  created_at: string
}
interface Activity {
  id: number
  action: string
  old_value: string | null
  new_value: string | null
  user_name: string | null
  created_at: string
}
interface StoredTicket {
  id: number
  ship_id: number | null
  ship_name: string
  product_id: number
  priority: number
  status: string
  short_comment: string
  summary: string
  resolution_summary: string | null
  assigned_user_id: number | null
  created_by_id: number
  created_by_name: string
  created_at: string
  updated_by_name: string
  updated_at: string
  lastActorId: number
  comments: Comment[]
  pictures: Picture[]
  activity: Activity[]
  contacts: Array<{ id: number; name: string; role?: string; phone?: string; email?: string }>
  documents: Array<{ id: number; title: string; description?: string; file_name?: string; type?: string; url?: string }>
}

/** A scripted answer for the next matching requests: a refusal, a delay, or a body that is no JSON. */
export interface TicketFault {
  method: string
  /** The path after "/api/v3", exactly ("/support/tickets/4") . */
  path: string
  status?: number
  message?: string
  raw?: string
  delayMs?: number
  /** How many requests it answers; 1 unless given. */
  times?: number
  /** How many matching requests pass untouched before it answers; 0 unless given. */
  after?: number
  /** Only this user's requests; everybody's unless given (tests that run side by side name their user). */
  email?: string
}

/** Deterministic numbers for the generated tickets. */
function seeded(seed: number) {
  let state = seed >>> 0 || 1
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0
    return state / 2 ** 32
  }
}

let sampleTicketCount: number | null = null
/** The size switch: N generated tickets in place of the sample ones (null: the sample ones). */
export function setSampleTicketCount(count: number | null): void {
  sampleTicketCount = count
}

const positive = (text: string, what = 'ticketen'): number => {
  if (!/^[1-9]\d{0,9}$/.test(text)) throw new HttpError(404, `Fant ikke ${what}.`)
  return Number(text)
}
const iso = (ms: number) => new Date(ms).toISOString()
export const isPicture = (data: Buffer): string | null => {
  if (data.length >= 8 && data.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])))
    return 'image/png'
  if (data.length >= 3 && data[0] === 0xff && data[1] === 0xd8 && data[2] === 0xff) return 'image/jpeg'
  if (data.length >= 6 && /^GIF8[79]a$/.test(data.subarray(0, 6).toString('latin1'))) return 'image/gif'
  if (
    data.length >= 12 &&
    data.subarray(0, 4).toString('latin1') === 'RIFF' &&
    data.subarray(8, 12).toString('latin1') === 'WEBP'
  )
    return 'image/webp'
  return null
}

function pictureSvg(n: number, label: string): Buffer {
  const hue = (n * 67) % 360
  const text = label.replace(/[<&>"]/g, '')
  return Buffer.from(
    `<svg xmlns="http://www.w3.org/2000/svg" width="480" height="320" viewBox="0 0 480 320">` +
      `<rect width="480" height="320" fill="hsl(${hue} 30% 25%)"/>` +
      `<circle cx="240" cy="150" r="${60 + (n % 5) * 10}" fill="hsl(${hue} 70% 55%)"/>` +
      `<text x="240" y="290" font-family="sans-serif" font-size="20" fill="#fff" text-anchor="middle">${text}</text></svg>`,
  )
}

export const ticketsArea: AreaFactory = ({ users }) => {
  let tickets = new Map<number, StoredTicket>()
  let nextId = 1
  let nextSubId = 1
  let faults: TicketFault[] = []
  /** Generated ships listed after the sample ones, for tests of long lists. */
  let extraShips = 0
  /** Every change request as received, for tests: method, path and body. */
  let changes: Array<{ method: string; path: string; body: unknown; userEmail: string }> = []

  const supportUsers = (store: UserStore, caller: User | null) => [
    ...STAFF.map((s) => ({ ...s, image_url: null, is_current_user: false })),
    ...store.list().map((u) => ({
      id: u.id,
      username: u.email.split('@')[0],
      name: u.name,
      email: u.email,
      image_url: null,
      is_current_user: caller !== null && u.id === caller.id,
    })),
  ]
  const userName = (id: number | null): string => {
    if (id === null) return ''
    const staff = STAFF.find((s) => s.id === id)
    if (staff) return staff.name ?? staff.full_name ?? staff.username
    return users.byId(id)?.name ?? ''
  }
  const userExists = (id: number) => STAFF.some((s) => s.id === id) || users.byId(id) !== undefined

  const ticketOf = (req: StandinRequest) => {
    const ticket = tickets.get(positive(req.params.id))
    if (!ticket) throw new HttpError(404, 'Fant ikke ticketen.')
    return ticket
  }
  const log = (
    ticket: StoredTicket,
    actorName: string | null,
    action: string,
    oldValue: string | null = null,
    newValue: string | null = null,
    at = Date.now(),
  ) => {
    ticket.activity.push({
      id: nextSubId++,
      action,
      old_value: oldValue,
      new_value: newValue,
      user_name: actorName,
      created_at: iso(at),
    })
  }
  const touch = (ticket: StoredTicket, actor: User) => {
    ticket.updated_at = iso(Date.now())
    ticket.updated_by_name = actor.name
    ticket.lastActorId = actor.id
  }

  function listEntry(ticket: StoredTicket, caller: User) {
    const product = PRODUCTS.find((p) => p.id === ticket.product_id)
    const assignee = ticket.assigned_user_id
    const mention = `@${caller.email.split('@')[0]}`.toLowerCase()
    const { lastActorId, comments, pictures: _p, activity: _a, contacts: _c, documents: _d, ...fields } = ticket
    return {
      ...fields,
      ticket_number: `T-${String(ticket.id).padStart(5, '0')}`,
      product_name: product?.name,
      product_color: product?.color,
      product_code: `P-${ticket.product_id}`,
      status_name: STATUS_LABELS[ticket.status],
      assigned_user_name: assignee === null ? undefined : userName(assignee),
      comment_count: comments.length,
      unread_mention_count: comments.filter(
        (c) => c.author_id !== caller.id && c.comment.toLowerCase().includes(mention),
      ).length,
      has_unread_changes: lastActorId !== caller.id && Date.now() - Date.parse(ticket.updated_at) < 3 * 86_400_000,
    }
  }
  function fullTicket(ticket: StoredTicket, caller: User) {
    return {
      ...listEntry(ticket, caller),
      comments: ticket.comments,
      current_user_id: caller.id,
      notification_cursor: ticket.updated_at,
    }
  }

  function createStored(fields: Partial<StoredTicket> & { created_by_id: number }, at = Date.now()): StoredTicket {
    const id = nextId++
    const ticket: StoredTicket = {
      id,
      ship_id: null,
      ship_name: '',
      product_id: 1,
      priority: 2,
      status: 'OPEN',
      short_comment: 'Ny sak',
      summary: '',
      resolution_summary: null,
      assigned_user_id: null,
      created_by_name: userName(fields.created_by_id),
      created_at: iso(at),
      updated_by_name: userName(fields.created_by_id),
      updated_at: iso(at),
      lastActorId: fields.created_by_id,
      comments: [],
      pictures: [],
      activity: [],
      contacts: [],
      documents: [],
      ...fields,
    }
    if (ticket.ship_id !== null && !ticket.ship_name)
      ticket.ship_name = SAMPLE_SHIPS.find((s) => s.ship_id === ticket.ship_id)?.name ?? ''
    log(ticket, ticket.created_by_name, 'CREATED', null, null, at)
    tickets.set(id, ticket)
    return ticket
  }

  function seed(count: number | null) {
    tickets = new Map()
    nextId = 1
    nextSubId = 1
    const ola = users.find('ola.nordmann@zelmo.no')
    const people = [...STAFF.map((s) => s.id), ...(ola ? [ola.id] : [])]
    const random = seeded(count ?? 7)
    const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]
    const titles = [
      'Thruster gir alarm om høy temperatur',
      'Styremaskin svarer tregt på ror',
      'Vinsj HL40 slipper ikke bremsen',
      'Lekkasje ved ventilblokk',
      'PLS mister forbindelse med broen',
      'Joystick gir feil utslag',
      'Kran stopper under last',
      'Ønsker oppdatert dokumentasjon',
    ]
    const now = Date.now()
    const total = count ?? 36
    for (let n = 0; n < total; n++) {
      const created = now - Math.floor(random() * 400 * 86_400_000) - 3_600_000
      const status = count === null ? STATUSES[n % STATUSES.length] : pick(STATUSES)
      const ship = n % 9 === 4 ? null : pick(SAMPLE_SHIPS)
      const unassigned = n % 5 === 1
      const ticket = createStored(
        {
          created_by_id: pick(people),
          ship_id: ship?.ship_id ?? null,
          ship_name: ship?.name ?? (n % 2 ? 'Ukjent tråler ved Ålesund' : ''),
          product_id: pick(PRODUCTS).id,
          priority: 1 + Math.floor(random() * 4),
          status,
          short_comment: `${pick(titles)}${count === null ? '' : ` #${n + 1}`}`,
          summary: n % 4 === 0 ? '' : 'Mannskapet melder om feilen etter siste tur.\nSe vedlagte bilder og logg.',
          resolution_summary:
            status === 'RESOLVED' || status === 'CLOSED' ? (n % 3 ? 'Byttet sensor og testet.' : null) : null,
          assigned_user_id: unassigned ? null : pick(people),
        },
        created,
      )
      const updated = Math.min(now - 60_000, created + Math.floor(random() * 20 * 86_400_000))
      if (n % 6 !== 5) {
        const author = pick(people)
        const mentioned = n % 3 === 0 && ola ? ' @ola.nordmann, kan du se på dette?' : ''
        ticket.comments.push({
          id: nextSubId++,
          author_id: author,
          author_name: userName(author),
          comment: `Har sjekket anlegget.${mentioned}`,
          created_at: iso(updated),
          updated_at: iso(updated),
        })
        log(ticket, userName(author), 'COMMENT_CREATED', null, null, updated)
        ticket.updated_at = iso(updated)
        ticket.updated_by_name = userName(author)
        ticket.lastActorId = author
      } else {
        // Some tickets were never changed after they were made.
        ticket.updated_at = ''
      }
      if (status !== 'OPEN') log(ticket, userName(ticket.assigned_user_id), 'STATUS_CHANGED', 'OPEN', status, updated)
      if (count === null && n % 4 === 0) {
        ticket.pictures.push({
          id: nextSubId++,
          comment_id: ticket.comments[0]?.id ?? null,
          file_name: `bilde-${n}.svg`,
          type: 'image/svg+xml',
          data: pictureSvg(n, ticket.short_comment),
          uploaded_by_name: ticket.created_by_name,
          created_at: ticket.created_at,
        })
      }
      if (count === null) {
        ticket.contacts =
          n % 3 === 2
            ? []
            : [
                {
                  id: nextSubId++,
                  name: 'Hans Kristian Vik',
                  role: 'Maskinsjef',
                  phone: '+47 912 34 567',
                  email: 'maskin@havorn.example',
                },
                { id: nextSubId++, name: 'Line Eide', phone: '+47 934 56 789' },
              ]
        ticket.documents =
          n % 3 === 1
            ? []
            : [
                {
                  id: nextSubId++,
                  title: 'Servicerapport',
                  description: 'Rapport fra siste besøk',
                  file_name: 'servicerapport.txt',
                  type: 'txt',
                  url: '{origin}/api/v3/support/manuals/servicerapport.txt',
                },
                { id: nextSubId++, title: 'Koblingsskjema', file_name: 'koblingsskjema.pdf', type: 'pdf' },
                {
                  id: nextSubId++,
                  title: 'Manual på fellesdisk',
                  type: 'pdf',
                  url: 'file://fil01/manualer/thruster.pdf',
                },
              ]
      }
    }
  }

  function fault(req: StandinRequest, caller: User): TicketFault | undefined {
    const path = req.path.replace(/^\/api\/v3/, '')
    const found = faults.find(
      (f) => f.method === req.method && f.path === path && (f.email === undefined || f.email === caller.email),
    )
    if (found && (found.after ?? 0) > 0) {
      found.after! -= 1
      return undefined
    }
    if (found && (found.times = (found.times ?? 1) - 1) <= 0) faults = faults.filter((f) => f !== found)
    return found
  }
  /** Each handler runs behind the scripted faults. */
  const guarded =
    (handler: (req: StandinRequest, caller: User) => Reply | Promise<Reply>) =>
    async (req: StandinRequest): Promise<Reply> => {
      const caller = users.authenticate(req)
      const scripted = fault(req, caller)
      if (scripted?.delayMs) await new Promise((wake) => setTimeout(wake, Math.min(scripted.delayMs!, 30_000)))
      if (scripted?.raw !== undefined)
        return { status: scripted.status ?? 200, body: scripted.raw, headers: { 'Content-Type': 'text/html' } }
      if (scripted?.status) throw new HttpError(scripted.status, scripted.message ?? '')
      return handler(req, caller)
    }
  const record = (req: StandinRequest, caller: User) =>
    changes.push({ method: req.method, path: req.path, body: req.body, userEmail: caller.email })

  function text(value: unknown, field: string, max: number): string {
    if (typeof value !== 'string') throw new HttpError(400, `Ugyldig felt: ${field}.`)
    if (value.length > max) throw new HttpError(400, `Feltet ${field} er for langt.`)
    return value
  }
  const wholeId = (value: unknown, field: string): number => {
    if (typeof value !== 'number' || !Number.isSafeInteger(value) || value <= 0)
      throw new HttpError(400, `Ugyldig felt: ${field}.`)
    return value
  }

  /** A new ticket's fields as the service checks them: lengths, priority 1-4, a known product and assignee, a ship. */
  function checkedDraft(body: Record<string, unknown>) {
    const uncertain = body.ship_uncertain === true
    if (body.ship_uncertain !== undefined && typeof body.ship_uncertain !== 'boolean')
      throw new HttpError(400, 'Ugyldig felt: ship_uncertain.')
    const shipName = text(body.ship_name ?? '', 'ship_name', MAX_SHIP_NAME).trim()
    const hints = body.ship_identification_info ?? null
    if (hints !== null) text(hints, 'ship_identification_info', MAX_SHIP_HINTS)
    let shipId: number | null = null
    if (uncertain) {
      if (body.ship_id !== null && body.ship_id !== undefined)
        throw new HttpError(400, 'Et usikkert fartøy kan ikke ha fartøy-ID.')
      if (!shipName) throw new HttpError(400, 'Skriv inn navnet på fartøyet.')
    } else {
      if (body.ship_id === null || body.ship_id === undefined) throw new HttpError(400, 'Velg et fartøy.')
      shipId = wholeId(body.ship_id, 'ship_id')
    }
    const productId = wholeId(body.product_id, 'product_id')
    if (!PRODUCTS.some((p) => p.id === productId)) throw new HttpError(400, 'Ukjent produkt.')
    const priority = body.priority
    if (![1, 2, 3, 4].includes(priority as number)) throw new HttpError(400, 'Prioriteten må være fra 1 til 4.')
    const assigned =
      body.assigned_user_id === null || body.assigned_user_id === undefined
        ? null
        : wholeId(body.assigned_user_id, 'assigned_user_id')
    if (assigned !== null && !userExists(assigned)) throw new HttpError(400, 'Ukjent ansvarlig.')
    const title = text(body.short_comment, 'short_comment', MAX_TITLE).trim()
    if (!title) throw new HttpError(400, 'Den korte kommentaren kan ikke være tom.')
    return {
      ship_id: shipId,
      ship_name: shipName,
      product_id: productId,
      priority: priority as number,
      assigned_user_id: assigned,
      short_comment: title,
      summary: text(body.summary ?? '', 'summary', MAX_TEXT).trim(),
    }
  }

  function update(req: StandinRequest, caller: User): Reply {
    const ticket = ticketOf(req)
    const body = objectBody(req)
    record(req, caller)
    const known = ['product_id', 'short_comment', 'summary', 'status', 'resolution_summary']
    for (const key of Object.keys(body)) if (!known.includes(key)) throw new HttpError(400, `Ukjent felt: ${key}.`)
    const next = { ...ticket }
    if ('product_id' in body) {
      next.product_id = wholeId(body.product_id, 'product_id')
      if (!PRODUCTS.some((p) => p.id === next.product_id)) throw new HttpError(400, 'Ukjent system.')
    }
    if ('short_comment' in body) {
      next.short_comment = text(body.short_comment, 'short_comment', MAX_TITLE).trim()
      if (!next.short_comment) throw new HttpError(400, 'Problemstillingen kan ikke være tom.')
    }
    if ('summary' in body) next.summary = text(body.summary, 'summary', MAX_TEXT)
    if ('status' in body) {
      if (!STATUSES.includes(body.status as never)) throw new HttpError(400, 'Ukjent status.')
      next.status = body.status as string
    }
    if ('resolution_summary' in body) {
      next.resolution_summary =
        body.resolution_summary === null ? null : text(body.resolution_summary, 'resolution_summary', MAX_TEXT) || null
    }
    const describes = next.short_comment !== ticket.short_comment || next.summary !== ticket.summary
    if (describes && caller.id !== ticket.created_by_id)
      throw new HttpError(409, 'Bare den som opprettet ticketen kan endre beskrivelsen.')
    const name = caller.name
    if (next.status !== ticket.status) {
      const archived = (s: string) => s === 'RESOLVED' || s === 'CLOSED'
      if (next.status === 'RESOLVED') log(ticket, name, 'RESOLVED')
      else if (next.status === 'CLOSED') log(ticket, name, 'CLOSED')
      else if (archived(ticket.status)) log(ticket, name, 'REOPENED')
      log(ticket, name, 'STATUS_CHANGED', ticket.status, next.status)
    }
    if (next.product_id !== ticket.product_id)
      log(ticket, name, 'PRODUCT_CHANGED', null, PRODUCTS.find((p) => p.id === next.product_id)?.name ?? '')
    Object.assign(ticket, next)
    touch(ticket, caller)
    return ok(fullTicket(ticket, caller))
  }

  function commentOf(ticket: StoredTicket, req: StandinRequest, caller: User): Comment {
    const comment = ticket.comments.find((c) => c.id === positive(req.params.commentId, 'oppdateringen'))
    if (!comment) throw new HttpError(404, 'Fant ikke oppdateringen.')
    if (comment.author_id !== caller.id) throw new HttpError(409, 'Bare forfatteren kan endre oppdateringen.')
    return comment
  }

  async function upload(req: StandinRequest, caller: User): Promise<Reply> {
    const ticket = ticketOf(req)
    const form = await parseMultipart(req, { fileBytes: MAX_PICTURE_BYTES, fieldBytes: 64, parts: 4 })
    const image = form.files.get('image')
    if (!image) throw new HttpError(400, 'Bildet mangler.')
    const type = isPicture(image.data)
    if (!type) throw new HttpError(400, `«${image.filename}» er ikke et bilde.`)
    let commentId: number | null = null
    const raw = form.fields.get('comment_id')
    if (raw !== undefined) {
      commentId = positive(raw, 'oppdateringen')
      if (!ticket.comments.some((c) => c.id === commentId)) throw new HttpError(400, 'Fant ikke oppdateringen.')
    }
    ticket.pictures.push({
      id: nextSubId++,
      comment_id: commentId,
      file_name: image.filename,
      type,
      data: image.data,
      uploaded_by_name: caller.name,
      created_at: iso(Date.now()),
    })
    log(ticket, caller.name, 'IMAGE_UPLOADED')
    touch(ticket, caller)
    return ok()
  }

  const install: ReturnType<AreaFactory>['install'] = ({ api }) => {
    api.get(
      BASE,
      guarded((req, caller) => {
        const shipText = req.query.get('ship_id')
        const group = req.query.get('group')
        const search = (req.query.get('search') ?? '').trim().toLowerCase()
        if (group !== null && !['NEW', 'ACTIVE', 'ARCHIVE'].includes(group)) throw new HttpError(400, 'Ukjent gruppe.')
        const shipId = shipText === null ? null : positive(shipText, 'fartøyet')
        const list = [...tickets.values()].filter((t) => {
          if (shipId !== null && t.ship_id !== shipId) return false
          const archived = t.status === 'RESOLVED' || t.status === 'CLOSED'
          if (group === 'NEW' && t.status !== 'OPEN') return false
          if (group === 'ACTIVE' && (t.status === 'OPEN' || archived)) return false
          if (group === 'ARCHIVE' && !archived) return false
          return !search || `${t.short_comment} ${t.summary} ${t.ship_name}`.toLowerCase().includes(search)
        })
        return ok(list.map((t) => listEntry(t, caller)))
      }),
    )
    api.post(
      BASE,
      guarded((req, caller) => {
        const body = objectBody(req)
        record(req, caller)
        const draft = checkedDraft(body)
        const ticket = createStored({
          created_by_id: caller.id,
          created_by_name: caller.name,
          ...draft,
        })
        return ok({ id: ticket.id })
      }),
    )
    api.get(
      `${BASE}/products`,
      guarded(() => ok(PRODUCTS)),
    )
    api.get(
      `${BASE}/statuses`,
      guarded(() => ok(STATUSES.map((value) => ({ value, label: STATUS_LABELS[value] })))),
    )
    api.get(
      `${BASE}/ships`,
      guarded((req) =>
        ok([
          ...SAMPLE_SHIPS.map(({ vpn: _v, po_array: _p, ...ship }) => ({
            ...ship,
            img_url: standinOrigin(req.headers.host) + shipPicturePath(ship.ship_id),
          })),
          ...Array.from({ length: extraShips }, (_, n) => ({
            ship_id: 100_000 + n,
            name: `Testfartøy ${n + 1}`,
            img_url: null,
            yard_1: ['Ulstein Verft', 'Vard Brattvåg', 'Kleven'][n % 3],
            build_number_1: String(300 + (n % 700)),
            yard_2: n % 4 === 0 ? 'Tersan' : null,
            build_number_2: n % 4 === 0 ? String(n) : null,
            ship_owner: `Rederi ${n % 50}`,
          })),
        ]),
      ),
    )
    api.get(
      `${BASE}/users`,
      guarded((_req, caller) => ok(supportUsers(users, caller))),
    )
    api.get(
      `${BASE}/:id`,
      guarded((req, caller) => ok(fullTicket(ticketOf(req), caller))),
    )
    api.patch(`${BASE}/:id`, guarded(update))
    api.patch(
      `${BASE}/:id/assignee`,
      guarded((req, caller) => {
        const ticket = ticketOf(req)
        const body = objectBody(req)
        record(req, caller)
        const assigned = body.assigned_user_id === null ? null : wholeId(body.assigned_user_id, 'assigned_user_id')
        if (assigned !== null && !userExists(assigned)) throw new HttpError(400, 'Ukjent bruker.')
        ticket.assigned_user_id = assigned
        log(ticket, caller.name, 'ASSIGNEE_CHANGED', null, userName(assigned))
        touch(ticket, caller)
        return ok()
      }),
    )
    api.post(
      `${BASE}/:id/comments`,
      guarded((req, caller) => {
        const ticket = ticketOf(req)
        const body = objectBody(req)
        record(req, caller)
        const comment = text(body.comment, 'comment', MAX_TEXT)
        if (!comment.trim()) throw new HttpError(400, 'Oppdateringen kan ikke være tom.')
        const at = iso(Date.now())
        const entry = {
          id: nextSubId++,
          author_id: caller.id,
          author_name: caller.name,
          comment,
          created_at: at,
          updated_at: at,
        }
        ticket.comments.push(entry)
        log(ticket, caller.name, 'COMMENT_CREATED')
        touch(ticket, caller)
        return ok({ id: entry.id })
      }),
    )
    api.patch(
      `${BASE}/:id/comments/:commentId`,
      guarded((req, caller) => {
        const ticket = ticketOf(req)
        const comment = commentOf(ticket, req, caller)
        record(req, caller)
        const textValue = text(objectBody(req).comment, 'comment', MAX_TEXT)
        if (!textValue.trim()) throw new HttpError(400, 'Oppdateringen kan ikke være tom.')
        comment.comment = textValue
        comment.updated_at = iso(Date.now())
        log(ticket, caller.name, 'COMMENT_UPDATED')
        touch(ticket, caller)
        return ok()
      }),
    )
    api.delete(
      `${BASE}/:id/comments/:commentId`,
      guarded((req, caller) => {
        const ticket = ticketOf(req)
        const comment = commentOf(ticket, req, caller)
        record(req, caller)
        ticket.comments = ticket.comments.filter((c) => c !== comment)
        ticket.pictures = ticket.pictures.filter((p) => p.comment_id !== comment.id)
        log(ticket, caller.name, 'COMMENT_DELETED')
        touch(ticket, caller)
        return ok()
      }),
    )
    api.get(
      `${BASE}/:id/images`,
      guarded((req) => {
        const ticket = ticketOf(req)
        return ok(
          ticket.pictures.map(({ data: _d, type: _t, ...picture }) => {
            const url = `/support/tickets/${ticket.id}/images/${picture.id}/file`
            return { ...picture, ticket_id: ticket.id, url, api_url: url, description: picture.file_name }
          }),
        )
      }),
    )
    api.get(
      `${BASE}/:id/images/:imageId/file`,
      guarded((req): Reply => {
        const picture = ticketOf(req).pictures.find((p) => p.id === positive(req.params.imageId, 'bildet'))
        if (!picture) throw new HttpError(404, 'Fant ikke bildet.')
        return {
          status: 200,
          body: picture.data,
          headers: { 'Content-Type': picture.type, 'Cache-Control': 'no-store' },
        }
      }),
    )
    api.post(`${BASE}/:id/images`, guarded(upload), { maxBodyBytes: MAX_PICTURE_BYTES + 64 * 1024 })
    api.get(
      `${BASE}/:id/contacts`,
      guarded((req) => ok(ticketOf(req).contacts)),
    )
    api.get(
      `${BASE}/:id/documents`,
      guarded((req) =>
        ok(
          ticketOf(req).documents.map((d) =>
            d.url ? { ...d, url: d.url.replace('{origin}', standinOrigin(req.headers.host)) } : d,
          ),
        ),
      ),
    )
    api.get(
      `${BASE}/:id/activity`,
      guarded((req) => ok(ticketOf(req).activity)),
    )
    api.get('/api/v3/support/manuals/:name', (req): Reply => {
      if (!/^[a-z0-9-]{1,40}\.txt$/.test(req.params.name)) throw new HttpError(404, 'Fant ikke dokumentet.')
      return {
        status: 200,
        body: `Servicerapport (${req.params.name})\n\nAlt testet og i orden.\n`,
        headers: { 'Content-Type': 'text/plain; charset=utf-8' },
      }
    })
  }

  return {
    name: 'tickets',
    install,
    reset() {
      faults = []
      extraShips = 0
      changes = []
      seed(sampleTicketCount)
    },
    snapshot: () => ({ changes, count: tickets.size }),
    installTestControl(api, guard) {
      // {email, ...ticket fields}: a ticket made by that user, its id in the reply.
      api.post('/__test/tickets/create', (req) => {
        guard(req)
        const body = objectBody(req)
        const user = users.find(String(body.email ?? ''))
        if (!user) throw new HttpError(404, 'Fant ikke brukeren.')
        const { email: _e, ...fields } = body
        const ticket = createStored({
          ...(fields as Partial<StoredTicket>),
          created_by_id: user.id,
          created_by_name: user.name,
        })
        return ok({ id: ticket.id })
      })
      // {id, email, changes}: a change made by another user, as the service would take it.
      api.post('/__test/tickets/change', (req) => {
        guard(req)
        const body = objectBody(req)
        const user = users.find(String(body.email ?? ''))
        if (!user) throw new HttpError(404, 'Fant ikke brukeren.')
        const ticket = tickets.get(Number(body.id))
        if (!ticket) throw new HttpError(404, 'Fant ikke ticketen.')
        Object.assign(ticket, body.changes)
        touch(ticket, user)
        return ok()
      })
      // {method, path, status?, message?, raw?, delayMs?, times?}: the next matching requests answer so.
      api.post('/__test/tickets/fault', (req) => {
        guard(req)
        const body = objectBody(req) as unknown as TicketFault
        if (typeof body.method !== 'string' || typeof body.path !== 'string')
          throw new HttpError(400, 'method og path må oppgis.')
        faults.push({ ...body, method: body.method.toUpperCase(), times: body.times ?? 1 })
        return ok()
      })
      // {count}: N generated tickets in place of the present ones.
      api.post('/__test/tickets/seed', (req) => {
        guard(req)
        const count = objectBody(req).count
        if (typeof count !== 'number' || !Number.isSafeInteger(count) || count < 0 || count > MAX_TICKETS)
          throw new HttpError(400, 'Ugyldig antall.')
        seed(count)
        return ok({ count })
      })
      // {count}: that many generated ships after the sample ones in the ship list.
      api.post('/__test/tickets/ships', (req) => {
        guard(req)
        const count = objectBody(req).count
        if (typeof count !== 'number' || !Number.isSafeInteger(count) || count < 0 || count > MAX_EXTRA_SHIPS)
          throw new HttpError(400, 'Ugyldig antall.')
        extraShips = count
        return ok({ count })
      })
      api.get('/__test/tickets/:id', (req) => {
        guard(req)
        const ticket = tickets.get(positive(req.params.id))
        if (!ticket) throw new HttpError(404, 'Fant ikke ticketen.')
        const { pictures, ...rest } = ticket
        return ok({ ...rest, pictures: pictures.length })
      })
    },
  }
}
