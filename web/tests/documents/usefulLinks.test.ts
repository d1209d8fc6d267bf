import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import {
  COPY_MARK_MS,
  linkChips,
  linkHost,
  matchingLinks,
  USEFUL_LINKS,
  useLinkCopy,
} from '@/features/documents/usefulLinks'

const titles = (links: { title: string }[]) => links.map((l) => l.title)

describe('the links table', () => {
  it('has eight links with distinct absolute addresses, and chips in Norwegian order', () => {
    expect(USEFUL_LINKS).toHaveLength(8)
    expect(new Set(USEFUL_LINKS.map((l) => l.url)).size).toBe(8)
    for (const link of USEFUL_LINKS) expect(new URL(link.url).protocol).toMatch(/^https?:$/)
    expect(linkChips(USEFUL_LINKS)).toEqual(['Alle', 'Intern', 'Maritimt', 'Regelverk', 'ZELMO'])
  })

  it('sorts chips by Norwegian collation, Æ Ø Å last', () => {
    const links = ['Åpent', 'Øvrig', 'Ærend', 'Zulu', 'alfa'].map((category) => ({ ...USEFUL_LINKS[0], category }))
    expect(linkChips(links)).toEqual(['Alle', 'alfa', 'Zulu', 'Ærend', 'Øvrig', 'Åpent'])
  })

  it.each([
    ['Alle', 'regelverk', [], ['DNV Approval Finder', 'Lovdata / skip under 24 meter']],
    ['Alle', 'nettside', ['ZELMO'], []],
    ['ZELMO', '', ['ZELMO'], ['LinkedIn']],
    ['Maritimt', '', [], ['Lovdata / skip under 24 meter']],
    // Found only in the address: the host and the path take part in the search.
    ['Alle', 'approvalfinder', [], ['DNV Approval Finder']],
    ['Alle', '2025-12-16-2652', [], ['Lovdata / skip under 24 meter']],
    ['Alle', '  FRAVÆR ', [], ['Tidsbanken']],
    ['Alle', 'fravaer', [], []],
    ['Intern', 'regelverk', [], []],
  ])('chip %j and search %j: favourites %j, others %j', (chip, search, favorites, others) => {
    const found = matchingLinks(USEFUL_LINKS, chip, search)
    expect(titles(found.favorites)).toEqual(favorites)
    expect(titles(found.others)).toEqual(others)
  })
})

describe('linkHost', () => {
  it.each([
    ['https://www.linkedin.com/company/x/', 'linkedin.com'],
    ['https://lovdata.no/dokument/LTI', 'lovdata.no'],
    ['http://www.www.example:8080/a', 'www.example:8080'],
    ['https://WWW.Example.com', 'example.com'],
    ['ikke en adresse', 'ikke en adresse'],
  ])('%j gives %j', (url, host) => {
    expect(linkHost(url)).toBe(host)
  })
})

describe('copyLink', () => {
  let writeText: ReturnType<typeof vi.fn>
  let prompt: ReturnType<typeof vi.fn>

  beforeEach(() => {
    vi.useFakeTimers()
    writeText = vi.fn(() => Promise.resolve())
    prompt = vi.fn(() => null)
    vi.stubGlobal('navigator', { clipboard: { writeText } })
    vi.stubGlobal('prompt', prompt)
  })
  afterEach(() => {
    vi.useRealTimers()
    vi.unstubAllGlobals()
  })

  it('marks the last copied link for its full time, even after an earlier copy’s time runs out', async () => {
    const { copiedUrl, copyLink } = useLinkCopy()
    await copyLink('https://a.example/')
    expect(writeText).toHaveBeenCalledWith('https://a.example/')
    expect(copiedUrl.value).toBe('https://a.example/')
    vi.advanceTimersByTime(1000)
    await copyLink('https://b.example/')
    expect(copiedUrl.value).toBe('https://b.example/')
    // The first copy's timer ends here; it must not clear the second link's mark.
    vi.advanceTimersByTime(COPY_MARK_MS - 1000)
    expect(copiedUrl.value).toBe('https://b.example/')
    vi.advanceTimersByTime(999)
    expect(copiedUrl.value).toBe('https://b.example/')
    vi.advanceTimersByTime(1)
    expect(copiedUrl.value).toBe('')
    expect(prompt).not.toHaveBeenCalled()
  })

  it.each([
    ['refuses', () => vi.stubGlobal('navigator', { clipboard: { writeText: () => Promise.reject(new Error('nei')) } })],
    ['is missing', () => vi.stubGlobal('navigator', {})],
  ])('offers the link in a prompt when the clipboard %s', async (_, arrange) => {
    arrange()
    const { copiedUrl, copyLink } = useLinkCopy()
    await copyLink('https://lovdata.no/x')
    expect(prompt).toHaveBeenCalledWith('Kopier lenken:', 'https://lovdata.no/x')
    expect(copiedUrl.value).toBe('')
  })
})
