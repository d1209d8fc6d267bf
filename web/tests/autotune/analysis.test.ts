// The analysis: pictures the page takes, the request with its time limit, the strict check of the answer, the
// shortened comment, and the analysis image's SVG.
import { execFileSync } from 'node:child_process'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'

vi.mock('@/shell/service/authFetch', () => ({ authFetch: vi.fn() }))

import { authFetch } from '@/shell/service/authFetch'
import {
  ANALYSIS_TOO_SLOW,
  BAD_REPLY,
  BAD_SUGGESTION,
  buildAnalysisSvg,
  checkAnalysisReply,
  makePackage,
  pictureProblem,
  PICTURE_REFUSED,
  requestAnalysis,
  shortenComment,
  type AnalysisPackage,
} from '@/features/autotune/analysis'
import { createDemoRecording } from '@/features/autotune/demo'
import type { AutotuneRecording } from '@/features/autotune/model'
import { scaled } from '../support/testTime'

const NOW = 1_750_000_000_000
const PNG = 'data:image/png;base64,iVBORw0KGgo='

function recordingWith(readings: Record<string, number | { error: string }>): AutotuneRecording {
  const demo = createDemoRecording(NOW)
  const newest = demo.samples.at(-1)!
  for (const [key, r] of Object.entries(readings)) {
    newest.values[key] =
      typeof r === 'number'
        ? { value: r, raw: String(r), dataType: 'REAL', readAtMs: NOW, error: null }
        : { value: null, raw: null, dataType: null, readAtMs: null, error: r.error }
  }
  return { ...demo, id: 'rec-1', source: 'plc' }
}
const packageOf = (recording: AutotuneRecording): AnalysisPackage =>
  makePackage(recording, 300, { from: NOW - 300_000, to: NOW }, PNG, '', NOW)
const suggestion = (key: string, current: number, extra: Record<string, unknown> = {}) => ({
  key,
  current,
  proposed: current * 2,
  confidence: 'high',
  reason: 'Fordi.',
  ...extra,
})

describe('checkAnalysisReply', () => {
  const pkg = packageOf(recordingWith({ 'PI.X.I': 0.4005, 'PD.Y.P': { error: 'CIP 0x05' } }))
  const reply = (suggestions: unknown[], extra: Record<string, unknown> = {}) => ({
    comment: 'Vurdering.',
    suggestions,
    ...extra,
  })

  it.each<[string, unknown, string | null]>([
    ['0.4 against a reading of 0.4005', reply([suggestion('PI.X.I', 0.4)]), null],
    ['a current further off than the tolerance', reply([suggestion('PI.X.I', 0.39939)]), BAD_SUGGESTION],
    ['a key PD.W.P', reply([suggestion('PD.W.P', 0)]), BAD_SUGGESTION],
    ['PI.Y.I twice', reply([suggestion('PI.Y.I', 0.3), suggestion('PI.Y.I', 0.3)]), BAD_SUGGESTION],
    ['19 entries', reply(Array.from({ length: 19 }, () => suggestion('PI.Y.I', 0.3))), BAD_REPLY],
    ['a foreign recordingId', reply([], { recordingId: 'rec-0' }), BAD_REPLY],
    ['its own recordingId', reply([], { recordingId: 'rec-1' }), null],
    ['a blank comment', reply([], { comment: '  ' }), BAD_REPLY],
    ['no suggestions list', { comment: 'x' }, BAD_REPLY],
    ['no result', null, BAD_REPLY],
    ['a bad confidence', reply([suggestion('PI.Y.I', 0.3, { confidence: 'sure' })]), BAD_SUGGESTION],
    ['a blank reason', reply([suggestion('PI.Y.I', 0.3, { reason: ' ' })]), BAD_SUGGESTION],
    ['a proposal that is not a number', reply([suggestion('PI.Y.I', 0.3, { proposed: '1' })]), BAD_SUGGESTION],
    ['an infinite current', reply([suggestion('PI.Y.I', Infinity)]), BAD_SUGGESTION],
    ['a key whose reading failed', reply([suggestion('PD.Y.P', 0)]), BAD_SUGGESTION],
    ['a null suggestion', reply([null]), BAD_SUGGESTION],
  ])('%s', (_name, result, failure) => {
    if (failure) expect(() => checkAnalysisReply(result, pkg)).toThrow(failure)
    else expect(() => checkAnalysisReply(result, pkg)).not.toThrow()
  })

  it('takes 18 distinct proposals that agree with the newest readings', () => {
    const demo = createDemoRecording(NOW)
    const keys = ['PD', 'PI'].flatMap((r) =>
      ['X', 'Y', 'Z'].flatMap((a) => ['P', 'I', 'D'].map((t) => `${r}.${a}.${t}`)),
    )
    const newest = demo.samples.at(-1)!
    const result = checkAnalysisReply(reply(keys.map((k) => suggestion(k, newest.values[k].value!))), packageOf(demo))
    expect(result.suggestions.map((s) => s.key)).toEqual(keys)
  })

  it('passes 0.4 for a reading of 0.4005 and refuses it for 0.4006', () => {
    const at = (reading: number) => () =>
      checkAnalysisReply(reply([suggestion('PI.X.I', 0.4)]), packageOf(recordingWith({ 'PI.X.I': reading })))
    expect(at(0.4005)).not.toThrow()
    expect(at(0.4006)).toThrow(BAD_SUGGESTION)
  })

  it('refuses a key whose binding has no tag', () => {
    const recording = recordingWith({})
    recording.bindings = recording.bindings.map((b) => (b.key === 'PD.X.D' ? { ...b, tag: '' } : b))
    expect(() => checkAnalysisReply(reply([suggestion('PD.X.D', -17)]), packageOf(recording))).toThrow(BAD_SUGGESTION)
  })

  it('checks only form, uniqueness, numbers, confidence and reason for an attached picture', () => {
    const picture = packageOf({ ...recordingWith({}), bindings: [], samples: [] })
    const ok = checkAnalysisReply(reply([suggestion('PD.Z.D', 123, { confidence: undefined })]), picture)
    expect(ok.suggestions[0]).toMatchObject({ key: 'PD.Z.D', current: 123, confidence: 'low' })
    for (const bad of [suggestion('PD.Q.D', 1), suggestion('PD.Z.D', 1, { confidence: 'x' })])
      expect(() => checkAnalysisReply(reply([bad]), picture)).toThrow(BAD_SUGGESTION)
  })

  it('shortens the comment and sets a missing confidence to low', () => {
    const words = Array.from({ length: 150 }, (_, i) => `ord${i}`)
    const result = checkAnalysisReply(
      reply([suggestion('PI.X.I', 0.4, { confidence: undefined })], { comment: `  ${words.join(' \n ')}  ` }),
      pkg,
    )
    expect(result.comment).toBe(`${words.slice(0, 100).join(' ')}…`)
    expect(result.suggestions[0].confidence).toBe('low')
  })
})

describe('shortenComment', () => {
  it.each([
    ['  kort  tekst ', 'kort  tekst'],
    [Array(100).fill('a').join(' '), Array(100).fill('a').join(' ')],
    [Array(101).fill('a').join('\t'), `${Array(100).fill('a').join(' ')}…`],
  ])('%#', (text, shown) => expect(shortenComment(text)).toBe(shown))
})

describe('pictureProblem', () => {
  it.each([
    ['image/png', 1000, null],
    ['image/jpeg', 10 * 1024 * 1024, null],
    ['image/webp', 5, null],
    ['image/gif', 1000, PICTURE_REFUSED],
    ['image/png', 12 * 1024 * 1024, PICTURE_REFUSED],
    ['image/png', 10 * 1024 * 1024 + 1, PICTURE_REFUSED],
  ])('%s of %i bytes', (type, size, problem) => expect(pictureProblem({ type, size })).toBe(problem))
})

describe('requestAnalysis', () => {
  const fetchMock = vi.mocked(authFetch)
  const pkg = { ...packageOf(recordingWith({ 'PI.X.I': 0.4 })), operatorNotes: 'Se på Y.' }
  const json = (body: unknown) => new Response(JSON.stringify(body), { status: 200 })

  beforeEach(() => fetchMock.mockReset())
  afterEach(() => vi.useRealTimers())

  it('posts the image and the comment as multipart and takes an envelope or a bare result', async () => {
    const result = { comment: 'Bra.', suggestions: [suggestion('PI.X.I', 0.4)] }
    fetchMock.mockResolvedValueOnce(json({ success: true, message: '', data: result }))
    fetchMock.mockResolvedValueOnce(json(result))
    expect((await requestAnalysis(pkg)).suggestions).toHaveLength(1)
    expect(
      (await requestAnalysis({ ...pkg, charts: [{ ...pkg.charts[0], pngDataUrl: 'data:image/jpeg;base64,AAAA' }] }))
        .comment,
    ).toBe('Bra.')
    const [address, init] = fetchMock.mock.calls[0]
    expect(String(address)).toMatch(/\/api\/v3\/autotune$/)
    expect(init?.method).toBe('POST')
    expect(init?.headers).toBeUndefined()
    const form = init?.body as FormData
    expect(form.get('comment')).toBe('Se på Y.')
    expect((form.get('image') as File).name).toBe('autotune.png')
    expect((form.get('image') as File).type).toBe('image/png')
    expect(((fetchMock.mock.calls[1][1]?.body as FormData).get('image') as File).name).toBe('autotune.jpg')
  })

  it.each([
    [{ success: false, message: 'Tjenesten er nede.' }, 'Tjenesten er nede.'],
    [{ success: false }, 'Analysen kunne ikke fullføres.'],
    [{ success: true, data: { comment: 'x', suggestions: 'no' } }, BAD_REPLY],
  ])('fails on %j', async (body, message) => {
    fetchMock.mockResolvedValueOnce(json(body))
    await expect(requestAnalysis(pkg)).rejects.toThrow(message)
  })

  it('passes the service failure on unchanged', async () => {
    fetchMock.mockRejectedValueOnce(new Error('Innloggingen er utløpt. Logg inn på nytt.'))
    await expect(requestAnalysis(pkg)).rejects.toThrow('Innloggingen er utløpt. Logg inn på nytt.')
  })

  it('gives up after 210 s with its own text', async () => {
    vi.useFakeTimers()
    fetchMock.mockImplementationOnce(
      (_address, init) =>
        new Promise((_resolve, reject) =>
          init!.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))),
        ),
    )
    const outcome = requestAnalysis(pkg).catch((error: Error) => error.message)
    await vi.advanceTimersByTimeAsync(209_999)
    expect(fetchMock.mock.calls[0][1]!.signal!.aborted).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(await outcome).toBe(ANALYSIS_TOO_SLOW)
  })
})

describe('buildAnalysisSvg', () => {
  it(
    'is well-formed, holds the three charts, 18 value lines and the demo notes',
    () => {
      const demo = createDemoRecording(NOW)
      demo.samples.at(-1)!.values['PD.Z.I'] = { value: null, raw: null, dataType: null, readAtMs: null, error: 'x' }
      const svg = buildAnalysisSvg(demo, 300, NOW)
      execFileSync('xmllint', ['--noout', '-'], { input: svg })
      const root = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement
      expect(root.getAttribute('viewBox')).toBe('0 0 1000 1220')
      const group = root.children[1]
      const moves = Array.from(group.children)
        .filter((e) => e.tagName === 'g')
        .map((g) => g.getAttribute('transform'))
      expect(moves).toEqual(['translate(0,70)', 'translate(0,305)', 'translate(0,540)'])
      const texts = Array.from(group.children)
        .filter((e) => e.tagName === 'text')
        .map((t) => t.textContent)
      expect(texts[0]).toBe('FQ Autotune · Omron NX')
      expect(texts[1]).toBe(`${new Date(NOW - 300_000).toISOString()} – ${new Date(NOW).toISOString()}`)
      expect(texts[2]).toBe('Regulatorverdier ved slutten av tidsvinduet')
      expect(texts.slice(3, 21)).toHaveLength(18)
      expect(texts[3]).toBe('PD.X.P: −0,2')
      expect(texts).toContain('PD.Z.I: Lesefeil')
      expect(texts[12]).toBe('PI.X.P: 13')
      expect(texts.slice(21)).toEqual([
        'Posisjonsholding for liten båt. SP=0. Kurver bruker HMI-råskala -100 til 100.',
        'Eksakt regulatorform og skalering er ikke dokumentert.',
      ])
      expect(buildAnalysisSvg({ ...demo, source: 'plc' }, 60, NOW)).not.toContain('Posisjonsholding')
    },
    scaled(30_000),
  )
})
