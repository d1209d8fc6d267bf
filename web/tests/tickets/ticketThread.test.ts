import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { shallowRef } from 'vue'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { saveAuthToken } from '@/shell/session/tokenStorage'
import {
  clipboardPictures,
  fetchPictures,
  imageFiles,
  isEdited,
  isOwnUpdate,
  pastedPictures,
  pictureAddress,
  picturesOfUpdate,
  threadOrder,
  wrapIndex,
} from '@/features/tickets/ticketThread'
import { useTicketThread } from '@/features/tickets/useTicketThread'
import { TICKET_BASE } from '@/features/tickets/ticketClient'
import type { Ticket, TicketComment, TicketImage } from '@/features/tickets/ticketTypes'

const png = (name = 'a.png', type = 'image/png') => new File([new Uint8Array([0x89, 0x50])], name, { type })
const item = (file: File | null, type = file?.type ?? '') => ({ kind: 'file', type, getAsFile: () => file })

describe('pasted pictures', () => {
  it('names each picture of one paste by time, number and type, and keeps only pictures', () => {
    const text = { kind: 'string', type: 'text/plain', getAsFile: () => null }
    const files = pastedPictures(
      { items: [item(png()), text, item(png('b.png')), item(png('c.jpeg', 'image/JPEG')), item(null, 'image/png')] },
      1700000000000,
    )
    expect(files.map((file) => [file.name, file.type, file.lastModified])).toEqual([
      ['skjermbilde-1700000000000-1.png', 'image/png', 1700000000000],
      ['skjermbilde-1700000000000-2.png', 'image/png', 1700000000000],
      ['skjermbilde-1700000000000-3.jpg', 'image/jpeg', 1700000000000],
    ])
  })

  it.each([
    ['image/webp', 'webp'],
    ['image/gif', 'gif'],
    ['image/bmp', 'bmp'],
    ['image/tiff', 'png'],
  ])('%s is saved as .%s', (type, extension) => {
    expect(pastedPictures({ items: [item(png('x', type))] }, 5)[0].name).toBe(`skjermbilde-5-1.${extension}`)
  })

  it('text alone yields nothing, so the usual paste goes ahead; files stand in where items have none', () => {
    expect(pastedPictures({ items: [{ kind: 'string', type: 'text/plain', getAsFile: () => null }] })).toEqual([])
    const fromFiles = pastedPictures({ items: [], files: [png('shot.png'), new File(['x'], 'a.txt')] }, 9)
    expect(fromFiles.map((file) => file.name)).toEqual(['skjermbilde-9-1.png'])
  })

  it('reads pictures from the asynchronous clipboard when the paste event lists none', async () => {
    const items = [
      { types: ['text/plain'], getType: async () => new Blob(['tekst']) },
      { types: ['text/html', 'image/jpeg'], getType: async (type: string) => new Blob(['j'], { type }) },
      { types: ['image/png'], getType: async (type: string) => new Blob(['p'], { type }) },
    ]
    const files = await clipboardPictures({ read: async () => items as unknown as ClipboardItems })
    expect(files.map((file) => file.name.replace(/-\d+-/, '-T-'))).toEqual([
      'skjermbilde-T-1.jpg',
      'skjermbilde-T-2.png',
    ])
    expect(await clipboardPictures(undefined)).toEqual([])
  })

  it('the picker keeps photos and drops a PDF', () => {
    const pdf = new File(['%PDF'], 'rapport.pdf', { type: 'application/pdf' })
    expect(imageFiles([png('1.png'), pdf, png('2.jpg', 'image/jpeg')]).map((f) => f.name)).toEqual(['1.png', '2.jpg'])
  })
})

describe('the thread', () => {
  const comment = (id: number, created_at: string, extra: Partial<TicketComment> = {}): TicketComment => ({
    id,
    author_id: 7,
    comment: `c${id}`,
    created_at,
    ...extra,
  })

  it('is newest first, equal times keep their order, unreadable times come last', () => {
    const list = [
      comment(1, '2026-01-01T10:00:00Z'),
      comment(2, 'ikke en dato'),
      comment(3, '2026-01-02T10:00:00Z'),
      comment(4, '2026-01-01T10:00:00Z'),
    ]
    expect(threadOrder(list).map((c) => c.id)).toEqual([3, 1, 4, 2])
  })

  it.each([
    [7, 7, true],
    ['7', 7, true],
    [7, undefined, false],
    [7, 0, false],
    [7, 'abc', false],
    [0, 0, false],
    [8, 7, false],
  ])('author %j and user %j: own %s', (author, user, own) => {
    expect(isOwnUpdate({ author_id: author as number }, user)).toBe(own)
  })

  it('marks an update as edited only when its edit time differs', () => {
    const at = '2026-01-01T10:00:00Z'
    expect([
      isEdited({ created_at: at, updated_at: at }),
      isEdited({ created_at: at }),
      isEdited({ created_at: at, updated_at: '2026-01-01T11:00:00Z' }),
    ]).toEqual([false, false, true])
  })

  it('puts pictures under their update only; pictures without one belong to the ticket', () => {
    const pictures = [
      { id: 1, comment_id: 5 },
      { id: 2 },
      { id: 3, comment_id: '5' as unknown as number },
      { id: 4, comment_id: 6 },
    ] as TicketImage[]
    expect(picturesOfUpdate(pictures, 5).map((p) => p.id)).toEqual([1, 3])
  })

  it('pages the lightbox with wrap-around', () => {
    expect([wrapIndex(2, 1, 3), wrapIndex(0, -1, 3), wrapIndex(0, 1, 1)]).toEqual([0, 2, 0])
  })
})

describe('picture addresses and fetching', () => {
  it.each([
    ['https://cdn.example/p/1.png', 'https://cdn.example/p/1.png'],
    ['files/7', `${API_BASE_V3}/files/7`],
    ['/files/7', `${API_BASE_V3}/files/7`],
  ])('%s is fetched from %s', (source, address) => expect(pictureAddress(source)).toBe(address))

  it('takes api_url before url, skips a picture without either or whose fetch fails, and counts only the rest', async () => {
    const warn = vi.fn()
    const fetched: string[] = []
    const { kept, abandoned } = await fetchPictures(
      [
        { id: 1, api_url: '/a/1', url: '/b/1', created_at: '' },
        { id: 2, url: '', created_at: '' },
        { id: 3, url: '/b/3', created_at: '' },
      ],
      {
        fetchBlob: async (address) => {
          fetched.push(address)
          if (address.endsWith('/b/3')) throw new Error('HTTP 404')
          return new Blob(['x'])
        },
        makeUrl: () => 'blob:1',
        warn,
      },
    )
    expect(fetched).toEqual([`${API_BASE_V3}/a/1`, `${API_BASE_V3}/b/3`])
    expect(kept).toEqual([{ id: 1, api_url: '/a/1', url: 'blob:1', created_at: '' }])
    expect(abandoned).toBe(false)
    expect(warn.mock.calls.map((call) => call[0])).toEqual(['Bilde 2 mangler URL.', 'Kunne ikke hente bilde 3:'])
  })
})

// The composer against the real ticket client and authFetch, with the service faked at `fetch`.
describe('publishing with pictures', () => {
  const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()
  const json = (body: unknown, status = 200) =>
    new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })
  let urls = 0

  beforeEach(() => {
    setActivePinia(createPinia())
    localStorage.clear()
    window.location.hash = '#/support/4'
    fetchMock.mockReset()
    vi.stubGlobal('fetch', fetchMock)
    saveAuthToken('h.p.s')
    urls = 0
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => `blob:test/${++urls}`)
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {})
  })
  afterEach(() => {
    vi.unstubAllGlobals()
    vi.restoreAllMocks()
  })

  function pageOf() {
    const ticket = shallowRef<Ticket | null>({
      id: 4,
      ship_id: null,
      product_id: 1,
      priority: 2,
      status: 'OPEN',
      short_comment: 'Lekkasje',
      assigned_user_id: null,
      created_by_id: 7,
      created_at: '2026-01-01T10:00:00Z',
      current_user_id: 7,
    })
    const page = {
      ticket,
      error: shallowRef(''),
      loadTicketPage: vi.fn(async () => {
        page.error.value = ''
      }),
      loadTicketActivity: vi.fn(async () => {}),
      onPageLoad: vi.fn(),
    }
    return page
  }

  /** The service: comments get id 50, the n-th picture upload (1-based) in `refuse` is refused. */
  function service(refuse: number[]) {
    let uploads = 0
    const sent: Array<{ name: string; comment: string | null }> = []
    fetchMock.mockImplementation(async (input, init) => {
      const address = String(input)
      if (address === `${TICKET_BASE}/4/comments` && init?.method === 'POST')
        return json({ success: true, data: { id: 50 } })
      if (address === `${TICKET_BASE}/4/images` && init?.method === 'POST') {
        uploads += 1
        const form = init.body as FormData
        const file = form.get('image') as File
        if (refuse.includes(uploads)) return json({ success: false, message: `«${file.name}» er ikke et bilde.` }, 400)
        sent.push({ name: file.name, comment: form.get('comment_id') as string | null })
        return json({ success: true })
      }
      if (address === `${TICKET_BASE}/4/images`) return json({ success: true, data: [] })
      return json({ success: true, data: [] })
    })
    return sent
  }

  const posts = (path: string) =>
    fetchMock.mock.calls.filter(
      ([address, init]) => String(address) === `${TICKET_BASE}/4${path}` && init?.method === 'POST',
    )

  it('the second of three refused: one update, the first picture sent, the third not; a retry sends only what is missing', async () => {
    const sent = service([2])
    const page = pageOf()
    const thread = useTicketThread(page)
    thread.composer.text = '  Byttet pakning @kari.hansen  '
    thread.addChosen([png('1.png'), png('2.png'), png('3.png')])
    expect(thread.canPublish.value).toBe(true)

    await thread.publish()
    expect(JSON.parse(String(posts('/comments')[0][1]?.body))).toEqual({ comment: 'Byttet pakning @kari.hansen' })
    expect(sent).toEqual([{ name: '1.png', comment: '50' }])
    expect(posts('/images')).toHaveLength(2)
    // The stored update is shown and the error line names what did not go, with the service's reason.
    expect(page.loadTicketPage).toHaveBeenCalledTimes(1)
    expect(page.error.value).toBe(
      'Oppdateringen ble publisert, men bildene «2.png», «3.png» ble ikke lastet opp: «2.png» er ikke et bilde. Trykk «Publiser» for å prøve igjen.',
    )
    expect(thread.composer.text).toBe('')
    expect(thread.composer.pending.map((p) => p.file.name)).toEqual(['2.png', '3.png'])
    expect(thread.composer.savedCommentId).toBe(50)
    expect(thread.dirty.value).toBe(true)
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:test/1')

    // The retry: no second update, only the two that are missing, to the saved update.
    expect(thread.canPublish.value).toBe(true)
    await thread.publish()
    expect(posts('/comments')).toHaveLength(1)
    expect(sent.map((s) => [s.name, s.comment])).toEqual([
      ['1.png', '50'],
      ['2.png', '50'],
      ['3.png', '50'],
    ])
    expect(page.error.value).toBe('')
    expect([thread.composer.pending.length, thread.composer.savedCommentId, thread.dirty.value]).toEqual([
      0,
      null,
      false,
    ])
  })

  it('a refused update keeps the text and every picture and reloads nothing', async () => {
    fetchMock.mockImplementation(async () => json({ success: false, message: 'Ticketen er låst.' }, 409))
    const page = pageOf()
    const thread = useTicketThread(page)
    thread.composer.text = 'Hei'
    thread.addChosen([png('1.png'), png('2.png')])
    await thread.publish()
    expect(page.error.value).toBe('Ticketen er låst.')
    expect([thread.composer.text, thread.composer.pending.length, thread.composer.savedCommentId]).toEqual([
      'Hei',
      2,
      null,
    ])
    expect(page.loadTicketPage).not.toHaveBeenCalled()
    expect(posts('/images')).toHaveLength(0)
  })

  it('pictures without text cannot be published, and a non-JSON upload reply has its own text', async () => {
    const page = pageOf()
    const thread = useTicketThread(page)
    thread.addChosen([png('1.png')])
    expect(thread.canPublish.value).toBe(false)
    fetchMock.mockImplementation(async (input, init) =>
      init?.method === 'POST' && String(input).endsWith('/images')
        ? new Response('<html>Bad gateway</html>', { status: 200 })
        : json({ success: true, data: { id: 51 } }),
    )
    thread.composer.text = 'Se bildet'
    await thread.publish()
    expect(page.error.value).toContain('Serveren returnerte et ugyldig svar ved bildeopplasting.')
  })

  it('a superseded picture load releases its own addresses and writes nothing', async () => {
    const page = pageOf()
    const thread = useTicketThread(page)
    let release!: () => void
    const gate = new Promise<void>((resolve) => (release = resolve))
    fetchMock.mockImplementation(async (input) => {
      const address = String(input)
      if (address === `${TICKET_BASE}/4/images`)
        return json({ success: true, data: [{ id: 1, url: '/p/1', created_at: '' }] })
      if (address.endsWith('/p/1')) await gate
      return new Response(new Blob(['x']))
    })
    const first = thread.loadTicketImages(4)
    await vi.waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2))
    const second = thread.loadTicketImages(4)
    release()
    await Promise.all([first, second])
    expect(thread.pictures.value.map((p) => p.url)).toEqual(['blob:test/2'])
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:test/1')
    thread.dispose()
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:test/2')
    expect(thread.pictures.value).toEqual([])
  })
})
