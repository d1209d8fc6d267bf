import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { shallowRef, watch } from 'vue'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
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
} from '@/features/tickets/ticketThread'
import { useTicketThread } from '@/features/tickets/useTicketThread'
import { addTicketComment, TICKET_BASE, ticketPageJson, uploadTicketImage } from '@/features/tickets/ticketClient'
import type { Ticket, TicketComment, TicketImage } from '@/features/tickets/ticketTypes'
import { signInWithFetch } from '../support/fakeService'
import { waitFor } from '../support/testTime'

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

  /** A fetch whose replies are let out by hand, recording how many run at once. */
  function gatedFetch() {
    const waiting = new Map<string, { resolve: (blob: Blob) => void; reject: (failure: Error) => void }>()
    const state = { running: 0, most: 0, started: [] as string[] }
    const fetchBlob = (address: string) =>
      new Promise<Blob>((resolve, reject) => {
        const name = address.slice(address.lastIndexOf('/') + 1)
        state.started.push(name)
        state.running += 1
        state.most = Math.max(state.most, state.running)
        const done = () => (state.running -= 1)
        waiting.set(name, {
          resolve: (blob) => (done(), resolve(blob)),
          reject: (failure) => (done(), reject(failure)),
        })
      })
    /** Lets the running fetches end, newest first; those named in `fail` are refused. */
    const settle = async (fail: string[] = []) => {
      for (const name of [...waiting.keys()].reverse()) {
        const entry = waiting.get(name)!
        waiting.delete(name)
        if (fail.includes(name)) entry.reject(new Error('HTTP 500'))
        else entry.resolve(new Blob([name]))
      }
      await new Promise((resolve) => setTimeout(resolve, 0))
    }
    return { fetchBlob, settle, state, waiting }
  }
  const listed = (count: number): TicketImage[] =>
    Array.from({ length: count }, (_, n) => ({ id: n + 1, url: `/p/${n + 1}`, created_at: '' }))

  it.each([
    { label: 'one', atOnce: 1, count: 5, most: 1 },
    { label: 'four', atOnce: 4, count: 10, most: 4 },
    { label: 'the default six', atOnce: undefined, count: 14, most: 6 },
    { label: 'six', atOnce: 6, count: 3, most: 3 },
  ])(
    '$label at once over $count pictures: $most running at most, list order kept though they end newest first, a failure losing only its own',
    async ({ atOnce, count, most }) => {
      const fetch = gatedFetch()
      const warn = vi.fn()
      let n = 0
      const loading = fetchPictures(listed(count), {
        fetchBlob: fetch.fetchBlob,
        makeUrl: () => `blob:${++n}`,
        warn,
        atOnce,
      })
      while (fetch.waiting.size > 0) await fetch.settle(['2'])
      const { kept, made, abandoned } = await loading
      expect(fetch.state.most).toBe(most)
      expect(fetch.state.started).toHaveLength(count)
      expect(kept.map((p) => p.id)).toEqual(
        listed(count)
          .map((p) => p.id)
          .filter((id) => id !== 2),
      )
      expect(made).toHaveLength(count - 1)
      expect(new Set(kept.map((p) => p.url)).size).toBe(count - 1)
      expect(abandoned).toBe(false)
      expect(warn).toHaveBeenCalledWith('Kunne ikke hente bilde 2:', expect.any(Error))
    },
  )

  it('takes over a held picture from the same source unfetched, and fetches one whose source changed', async () => {
    const fetched: string[] = []
    let n = 0
    const held = new Map([
      ['1', { source: '/p/1', url: 'blob:held-1' }],
      ['2', { source: '/old/2', url: 'blob:held-2' }],
    ])
    const { kept, made } = await fetchPictures(listed(3), {
      fetchBlob: async (address) => (fetched.push(address), new Blob(['x'])),
      makeUrl: () => `blob:new-${++n}`,
      warn: vi.fn(),
      held,
    })
    expect(fetched).toEqual([`${API_BASE_V3}/p/2`, `${API_BASE_V3}/p/3`])
    expect(kept.map((p) => [p.id, p.url, p.api_url])).toEqual([
      [1, 'blob:held-1', '/p/1'],
      [2, 'blob:new-1', '/p/2'],
      [3, 'blob:new-2', '/p/3'],
    ])
    expect(made).toEqual(['blob:new-1', 'blob:new-2'])
  })

  it('superseded mid-way: starts no further fetch, lets the running ones end and hands back what it made', async () => {
    const fetch = gatedFetch()
    let current = true
    let n = 0
    const loading = fetchPictures(listed(10), {
      fetchBlob: fetch.fetchBlob,
      makeUrl: () => `blob:${++n}`,
      warn: vi.fn(),
      current: () => current,
      atOnce: 3,
    })
    await fetch.settle()
    expect(fetch.state.started).toEqual(['1', '2', '3', '4', '5', '6'])
    current = false
    await fetch.settle()
    const { made, abandoned } = await loading
    expect(fetch.state.started).toHaveLength(6)
    expect(abandoned).toBe(true)
    expect([...made].sort()).toEqual(['blob:1', 'blob:2', 'blob:3', 'blob:4', 'blob:5', 'blob:6'])
  })
})

// The composer against the real ticket client and authFetch, with the service faked at `fetch`.
describe('publishing with pictures', () => {
  const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()
  const json = (body: unknown, status = 200) =>
    new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })
  let urls = 0

  beforeEach(() => {
    window.location.hash = '#/support/4'
    fetchMock.mockReset()
    signInWithFetch(fetchMock)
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

  it('leaves out a picture over the service’s 8 MB with a note naming it, until the next choice', async () => {
    const thread = useTicketThread(pageOf())
    // Only the size counts: a small picture that reports the size, so no megabytes are read to preview it.
    const sized = (name: string, bytes: number) => Object.defineProperty(png(name), 'size', { value: bytes }) as File
    thread.addChosen([sized('stor.jpg', 8 * 1024 * 1024 + 1), png('1.png'), sized('akkurat.jpg', 8 * 1024 * 1024)])
    expect(thread.composer.pending.map((picture) => picture.file.name)).toEqual(['1.png', 'akkurat.jpg'])
    expect(thread.composer.refused).toBe('Ikke lagt ved (større enn 8 MB, grensen for ett bilde): «stor.jpg».')
    thread.addChosen([png('2.png')])
    expect(thread.composer.refused).toBe('')
    expect(thread.composer.pending).toHaveLength(3)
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
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2))
    const second = thread.loadTicketImages(4)
    release()
    await Promise.all([first, second])
    expect(thread.pictures.value.map((p) => p.url)).toEqual(['blob:test/2'])
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:test/1')
    thread.dispose()
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:test/2')
    expect(thread.pictures.value).toEqual([])
  })

  /** The service's picture list (ids listed by the test) and the picture files, each fetch counted by id. */
  function pictureService(gates: Record<number, Promise<void>> = {}) {
    const state = { listed: [] as number[], fetches: new Map<number, number>(), failList: false }
    fetchMock.mockImplementation(async (input, init) => {
      const address = String(input)
      if (address === `${TICKET_BASE}/4/images` && init?.method !== 'POST') {
        if (state.failList) return json({ success: false, message: 'Nede.' }, 500)
        return json({ success: true, data: state.listed.map((id) => ({ id, url: `/p/${id}`, created_at: '' })) })
      }
      const picture = /\/p\/(\d+)$/.exec(address)
      if (picture) {
        const id = Number(picture[1])
        state.fetches.set(id, (state.fetches.get(id) ?? 0) + 1)
        await gates[id]
        return new Response(new Blob([`bilde ${id}`]))
      }
      if (address === `${TICKET_BASE}/4/comments`) return json({ success: true, data: { id: 50 } })
      return json({ success: true, data: [] })
    })
    return state
  }
  const shown = (thread: ReturnType<typeof useTicketThread>) => thread.pictures.value.map((p) => [p.id, p.url])
  const revoked = () => vi.mocked(URL.revokeObjectURL).mock.calls.map(([url]) => url)

  it('a reload keeps the pictures already shown unfetched and releases only those gone; a failed list empties it', async () => {
    const service = pictureService()
    const thread = useTicketThread(pageOf())
    service.listed = [1, 2]
    await thread.loadTicketImages(4)
    expect(shown(thread)).toEqual([
      [1, 'blob:test/1'],
      [2, 'blob:test/2'],
    ])
    service.listed = [2, 3]
    await thread.loadTicketImages(4)
    expect(shown(thread)).toEqual([
      [2, 'blob:test/2'],
      [3, 'blob:test/3'],
    ])
    expect(Object.fromEntries(service.fetches)).toEqual({ 1: 1, 2: 1, 3: 1 })
    expect(revoked()).toEqual(['blob:test/1'])
    service.failList = true
    await thread.loadTicketImages(4)
    expect(shown(thread)).toEqual([])
    expect(revoked()).toEqual(['blob:test/1', 'blob:test/2', 'blob:test/3'])
  })

  const RASTER_TYPES = ['image/png', 'image/jpeg', 'image/webp']

  it('thumbnails are small copies made before the list shows, the picture itself where none is made, freed with it', async () => {
    const service = pictureService()
    const made: string[] = []
    const thread = useTicketThread(pageOf(), {
      addTicketComment,
      uploadTicketImage,
      pageJson: ticketPageJson,
      // Picture 1 is a PNG, 2 a JPEG, 3 a WebP picture.
      fetchBlob: async (address) => new Blob(['bilde'], { type: RASTER_TYPES[Number(address.slice(-1)) - 1] }),
      // Picture 2 gets no thumbnail; picture 3's maker fails.
      thumbnail: async (picture) => {
        if (picture.type === 'image/webp') throw new Error('ikke et bilde')
        return picture.type === 'image/jpeg' ? null : new Blob(['liten'])
      },
      confirm: () => true,
    })
    vi.mocked(URL.createObjectURL).mockImplementation(() => {
      made.push(`blob:test/${made.length + 1}`)
      return made.at(-1)!
    })
    service.listed = [1, 2, 3]
    await thread.loadTicketImages(4)
    const [one, two, three] = thread.pictures.value
    expect(made).toHaveLength(4)
    expect(thread.thumbOf(one)).not.toBe(one.url)
    expect(made).toContain(thread.thumbOf(one))
    expect([thread.thumbOf(two), thread.thumbOf(three)]).toEqual([two.url, three.url])
    service.failList = true
    await thread.loadTicketImages(4)
    expect(new Set(revoked())).toEqual(new Set(made))
  })

  it('a reload superseded mid-way never shows its list and frees only what it fetched, not the pictures still shown', async () => {
    let release!: () => void
    const service = pictureService({ 2: new Promise<void>((resolve) => (release = resolve)) })
    const thread = useTicketThread(pageOf())
    const seen: number[][] = []
    watch(thread.pictures, (list) => seen.push(list.map((p) => p.id)), { flush: 'sync' })
    service.listed = [1]
    await thread.loadTicketImages(4)
    service.listed = [1, 2, 5]
    const stale = thread.loadTicketImages(4)
    await waitFor(() => expect(service.fetches.get(2)).toBe(1))
    service.listed = [1, 3]
    await thread.loadTicketImages(4)
    release()
    await stale
    expect(seen).toEqual([[1], [1, 3]])
    expect(shown(thread).map(([id]) => id)).toEqual([1, 3])
    expect(thread.pictures.value[0].url).toBe('blob:test/1')
    // Four addresses were made (1, then 2 and 5 by the stale load, then 3): the stale load's two are freed, no other.
    const made = vi.mocked(URL.createObjectURL).mock.results.map((result) => result.value as string)
    const showing = shown(thread).map(([, url]) => url)
    expect(made).toHaveLength(4)
    expect(revoked().sort()).toEqual(made.filter((url) => !showing.includes(url)).sort())
    expect(Object.fromEntries(service.fetches)).toEqual({ 1: 1, 2: 1, 3: 1, 5: 1 })
  })

  it('a publish fetches each picture of the ticket once, though the page reloads after the thread', async () => {
    const service = pictureService()
    const page = pageOf()
    const thread = useTicketThread(page)
    const hook = page.onPageLoad.mock.calls[0][0] as { load: (id: number) => Promise<void> }
    page.loadTicketPage.mockImplementation(async () => {
      page.error.value = ''
      await hook.load(4)
    })
    service.listed = [1, 2]
    await page.loadTicketPage()
    fetchMock.mockClear()
    service.fetches.clear()
    thread.composer.text = 'To nye bilder'
    thread.addChosen([png('3.png'), png('4.png')])
    service.listed = [1, 2, 3, 4]
    await thread.publish()
    expect(page.error.value).toBe('')
    expect(Object.fromEntries(service.fetches)).toEqual({ 3: 1, 4: 1 })
    expect(thread.pictures.value.map((p) => p.id)).toEqual([1, 2, 3, 4])
  })
})
