import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import {
  galleryOf,
  lightboxEntries,
  mainPictureUrl,
  uploadSummary,
  useShipPictures,
  wheelZoom,
  type ShipImage,
  type TicketImage,
} from '@/features/ships/shipPictures'
import { signInWithFetch } from '../support/fakeService'

describe('upload summaries', () => {
  it.each([
    [2, 1, '2 bilder lastet opp. 1 feilet.', ''],
    [1, 2, '1 bilder lastet opp. 2 feilet.', ''],
    [0, 3, '', 'Ingen bilder ble lastet opp.'],
    [1, 0, '1 bilde lastet opp.', ''],
    [3, 0, '3 bilder lastet opp.', ''],
  ])('%i done and %i failed', (done, failed, success, error) =>
    expect(uploadSummary(done, failed)).toEqual({ success, error }),
  )
})

describe('the main picture and the lightbox list', () => {
  const ship = (id: number, primary = false): ShipImage => ({
    image_id: id,
    is_primary: primary,
    displayUrl: `blob:${id}`,
  })
  const ticket: TicketImage = { id: 90, url: '/x', ticket_id: 4, displayUrl: 'blob:t90', source: 'ticket' }

  it.each([
    ['the primary ship picture', [ship(1), ship(2, true)], 'https://x/img.png', 'blob:2'],
    ['nothing when none is primary', [ship(1), ship(2)], 'https://x/img.png', null],
    ['img_url without uploaded pictures', [], 'https://x/img.png', 'https://x/img.png'],
    ['nothing at all', [], '', null],
  ])('is %s', (_, images, imgUrl, main) => expect(mainPictureUrl(images, imgUrl)).toBe(main))

  it('lists ship pictures, then ticket pictures, with the main picture last only when no tile shows it', () => {
    const gallery = galleryOf(
      [ship(1), ship(2, true)],
      [ticket, { ...ticket, id: 91, description: 'Rust', displayUrl: 'blob:t91' }],
    )
    expect(gallery.map((g) => [g.source, g.image_id, g.description ?? null])).toEqual([
      ['ship', 1, null],
      ['ship', 2, null],
      ['ticket', 90, 'Bilde fra T-4'],
      ['ticket', 91, 'Rust'],
    ])
    expect(gallery[2].ticket_number).toBe('T-4')
    expect(lightboxEntries(gallery, 'blob:2')).toHaveLength(4)
    const withOuter = lightboxEntries(galleryOf([], [ticket]), 'https://x/img.png')
    expect(withOuter.at(-1)).toEqual({ image_id: 0, displayUrl: 'https://x/img.png', is_primary: true, source: 'ship' })
  })
})

describe('wheel zoom', () => {
  const centre = { x: 500, y: 400 }
  it('stops at 8 and keeps the point under the pointer in place', () => {
    let zoom = { scale: 1, x: 0, y: 0 }
    // The picture's box moves with the offset: its on-screen centre is the resting centre plus the offset.
    const step = () =>
      (zoom = wheelZoom(
        zoom,
        { deltaY: -3, deltaMode: 1, clientX: 600, clientY: 400 },
        { x: 500 + zoom.x, y: 400 + zoom.y },
        900,
      ))
    for (let i = 0; i < 40; i++) step()
    expect(zoom.scale).toBe(8)
    // The picture's point under the pointer, (pointer − resting centre − offset) / scale, is still 100 px right of its centre.
    expect((600 - 500 - zoom.x) / zoom.scale).toBeCloseTo(100)
    const once = wheelZoom(
      { scale: 1, x: 0, y: 0 },
      { deltaY: -100, deltaMode: 0, clientX: 600, clientY: 300 },
      centre,
      900,
    )
    expect(once.scale).toBeCloseTo(Math.exp(0.2))
    expect(once.x).toBeCloseTo(100 * (1 - once.scale))
    expect(once.y).toBeCloseTo(-100 * (1 - once.scale))
  })

  it('comes back to scale 1 centred, and reads lines and pages', () => {
    expect(
      wheelZoom({ scale: 1.5, x: 40, y: -20 }, { deltaY: 2, deltaMode: 2, clientX: 0, clientY: 0 }, centre, 900),
    ).toEqual({
      scale: 1,
      x: 0,
      y: 0,
    })
    const line = wheelZoom(
      { scale: 2, x: 0, y: 0 },
      { deltaY: 1, deltaMode: 1, clientX: 500, clientY: 400 },
      centre,
      900,
    )
    expect(line.scale).toBeCloseTo(2 * Math.exp(-0.032))
  })
})

describe('picture state', () => {
  const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()
  const created: string[] = []
  const revoked: string[] = []

  beforeEach(() => {
    fetchMock.mockReset()
    signInWithFetch(fetchMock)
    created.length = 0
    revoked.length = 0
    let n = 0
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => {
      const url = `blob:test/${++n}`
      created.push(url)
      return url
    })
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url) => void revoked.push(url))
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
  })
  afterEach(() => {
    vi.useRealTimers()
    vi.unstubAllGlobals()
    vi.restoreAllMocks()
  })

  const json = (body: unknown, status = 200) =>
    new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } })

  function service(images: { image_id: number; is_primary?: boolean }[], uploads: Record<string, unknown> = {}) {
    fetchMock.mockImplementation(async (input, init) => {
      const url = String(input)
      if (url.endsWith('/ship/images/5')) return json({ success: true, data: { images } })
      if (url.includes('/ship/images/file/') || url.includes('/pic/'))
        return new Response(new Blob(['png']), { status: 200 })
      if (url.includes('/ship/images/upload/5')) {
        const file = (init?.body as FormData).get('image') as File
        const answer = uploads[file.name] ?? { success: true }
        return json(answer, (answer as { status?: number }).status ?? 200)
      }
      if (url.includes('/support/tickets/')) return json({ success: true, data: [{ id: 70, url: 'tickets/pic/70' }] })
      return json({ success: false, message: `uventet ${url}` }, 404)
    })
  }

  it('keys upload lines by place, goes on after a failure, and clears everything after 5 s', async () => {
    service([])
    const pictures = useShipPictures('5')
    const files = ['a.png', 'b.png', 'a.png'].map((name) => new File(['x'], name, { type: 'image/png' }))
    // The second of two files of the same name is refused: its line must not be overwritten by the third.
    let call = 0
    const base = fetchMock.getMockImplementation()!
    fetchMock.mockImplementation(async (input, init) => {
      if (String(input).includes('/upload/') && ++call === 2)
        return json({ success: false, message: 'Filen er for stor.' }, 200)
      return base(input, init)
    })
    await pictures.uploadFiles(files)
    expect(pictures.upload.files.map((f) => [f.name, f.status, f.message])).toEqual([
      ['a.png', 'success', 'Ferdig'],
      ['b.png', 'error', 'Filen er for stor.'],
      ['a.png', 'success', 'Ferdig'],
    ])
    expect(pictures.upload.success).toBe('2 bilder lastet opp. 1 feilet.')
    const uploads = fetchMock.mock.calls.filter(([u]) => String(u).includes('/upload/'))
    expect(uploads.map(([u]) => String(u))).toEqual(Array(3).fill(`${API_BASE_V3}/ship/images/upload/5`))
    expect((uploads[0][1]!.body as FormData).get('is_primary')).toBe('false')
    vi.advanceTimersByTime(5000)
    expect([pictures.upload.files, pictures.upload.success, pictures.upload.error]).toEqual([[], '', ''])
  })

  it('sends no picture over the service’s 8 MB and says so on its line; one of exactly 8 MB goes', async () => {
    service([])
    const pictures = useShipPictures('5')
    // Only the size counts: small pictures that report the size, so no megabytes are made or sent.
    const sized = (name: string, bytes: number) =>
      Object.defineProperty(new File(['x'], name, { type: 'image/jpeg' }), 'size', { value: bytes }) as File
    await pictures.uploadFiles([sized('stor.jpg', 8 * 1024 * 1024 + 1), sized('akkurat.jpg', 8 * 1024 * 1024)])
    expect(pictures.upload.files.map((f) => [f.name, f.status, f.message])).toEqual([
      ['stor.jpg', 'error', 'Bildet er større enn 8 MB, som er grensen for ett bilde.'],
      ['akkurat.jpg', 'success', 'Ferdig'],
    ])
    const uploads = fetchMock.mock.calls.filter(([u]) => String(u).includes('/upload/'))
    expect(uploads.map(([, init]) => ((init!.body as FormData).get('image') as File).name)).toEqual(['akkurat.jpg'])
    expect(pictures.upload.success).toBe('1 bilder lastet opp. 1 feilet.')
  })

  it('revokes the old URLs on every reload and all of them on dispose, also those that arrive later', async () => {
    service([{ image_id: 1, is_primary: true }, { image_id: 2 }])
    const pictures = useShipPictures('5')
    await pictures.loadShipPictures()
    await pictures.loadTicketPictures([{ id: 3 }, { id: 4 }])
    await pictures.loadShipPictures()
    await pictures.loadTicketPictures([{ id: 3 }])
    expect(created).toHaveLength(7)
    expect(revoked).toHaveLength(4)
    expect(fetchMock.mock.calls.some(([u]) => String(u) === `${API_BASE_V3}/tickets/pic/70`)).toBe(true)
    const late = pictures.loadShipPictures()
    pictures.dispose()
    await late
    expect(new Set(revoked)).toEqual(new Set(created))
  })

  it('says when the service kept the main-picture mark it was asked to clear', async () => {
    service([{ image_id: 1, is_primary: true }])
    const base = fetchMock.getMockImplementation()!
    fetchMock.mockImplementation(async (input, init) =>
      /\/ship\/images\/\d+\/primary$/.test(String(input)) ? json({ success: true }) : base(input, init),
    )
    const pictures = useShipPictures('5')
    await expect(pictures.setPrimary(1, false)).rejects.toThrow(
      'Serveren støtter foreløpig ikke å fjerne hovedbildestatus. Bildet er fortsatt hovedbilde.',
    )
    await expect(pictures.setPrimary(2, true)).rejects.toThrow(
      'Valget av hovedbilde ble ikke bekreftet. Prøv å oppdatere siden.',
    )
    expect(pictures.primaryChanging.value).toBe(false)
  })
})
