// The autotune page's analysis: the picture it sends (its own chart image of the window, or one the user attached),
// the request to the company's tuning analysis, and the strict check of the answer against the recording.
import { serviceBody } from '@/shell/service/serviceJson'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { axisChartContent, escapeXml } from './curves'
import {
  AXES,
  formatSignalValue,
  newestSample,
  REGULATORS,
  regulatorKey,
  TERMS,
  type AutotuneRecording,
  type ChartWindow,
} from './model'

export const PICTURE_TYPES = ['image/png', 'image/jpeg', 'image/webp']
export const PICTURE_MAX_BYTES = 10 * 1024 * 1024
export const COMMENT_MAX_LENGTH = 10_000
export const ANALYSIS_TIMEOUT_MS = 210_000
export const MAX_SUGGESTIONS = 18
/** How far the answer's `current` may lie from the page's own reading. */
export const CURRENT_TOLERANCE = 0.00051
export const COMMENT_MAX_WORDS = 100

export const PICTURE_REFUSED = 'Velg PNG, JPEG eller WebP på maks. 10 MB.'
export const PICTURE_UNREADABLE = 'Kunne ikke lese bildet.'
export const IMAGE_NOT_LOADED = 'Kunne ikke lage grafbilde.'
export const NO_CANVAS = 'Grafeksport er ikke tilgjengelig.'
export const ANALYSIS_FAILED = 'Analysen kunne ikke fullføres.'
export const ANALYSIS_TOO_SLOW = 'Analysen brukte for lang tid. Prøv igjen eller bruk et kortere opptak.'
export const BAD_REPLY = 'Analysesvaret har ugyldig format eller tilhører et annet opptak.'
export const BAD_SUGGESTION = 'Analysen inneholder et ugyldig regulatorforslag.'

export const IMAGE_WIDTH = 1000
export const IMAGE_HEIGHT = 1220
export const IMAGE_SCALE = 2

export type Confidence = 'low' | 'medium' | 'high'

export interface RegulatorSuggestion {
  key: string
  current: number
  proposed: number
  confidence?: Confidence
  reason: string
}

export interface AnalysisResult {
  recordingId?: string
  comment: string
  suggestions: RegulatorSuggestion[]
}

export interface AnalysisPackage {
  schemaVersion: 1
  createdAt: string
  controller: 'Omron NX'
  protocol: 'EtherNet/IP'
  targetIntervalMs: 1000
  recording: AutotuneRecording
  operatorNotes: string
  displayWindowSeconds: ChartWindow
  charts: { axis: 'X'; from: number; to: number; svg: string; pngDataUrl: string }[]
  instructions: string
}

/** The refusal text for a picture the page does not take, or null. */
export function pictureProblem(file: { type: string; size: number }): string | null {
  return PICTURE_TYPES.includes(file.type) && file.size <= PICTURE_MAX_BYTES ? null : PICTURE_REFUSED
}

export function readPictureAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () =>
      typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error(PICTURE_UNREADABLE))
    reader.onerror = () => reject(new Error(PICTURE_UNREADABLE))
    reader.readAsDataURL(file)
  })
}

/** The analysis window: it ends at the newest sample (now without samples). */
export function analysisWindow(recording: AutotuneRecording | null, seconds: number, now: number) {
  const to = newestSample(recording)?.timestamp ?? now
  return { from: to - seconds * 1000, to }
}

const DEMO_NOTES = [
  'Posisjonsholding for liten båt. SP=0. Kurver bruker HMI-råskala -100 til 100.',
  'Eksakt regulatorform og skalering er ikke dokumentert.',
]

/** The analysis image as SVG text: the three axis charts and the regulator values at the end of the window. */
export function buildAnalysisSvg(recording: AutotuneRecording | null, seconds: number, now: number): string {
  const { from, to } = analysisWindow(recording, seconds, now)
  const white = (x: number, y: number, size: number, text: string) =>
    `<text x="${x}" y="${y}" fill="#fff" font-size="${size}">${escapeXml(text)}</text>`
  const parts: string[] = [
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${IMAGE_WIDTH} ${IMAGE_HEIGHT}" ` +
      `width="${IMAGE_WIDTH}" height="${IMAGE_HEIGHT}">`,
    `<rect width="${IMAGE_WIDTH}" height="${IMAGE_HEIGHT}" fill="#282f35"/>`,
    '<g font-family="sans-serif">',
    white(20, 25, 20, 'FQ Autotune · Omron NX'),
    white(20, 52, 14, `${new Date(from).toISOString()} – ${new Date(to).toISOString()}`),
  ]
  AXES.forEach((axis, i) => {
    parts.push(`<g transform="translate(0,${70 + 235 * i})">${axisChartContent(recording, axis, from, to)}</g>`)
  })
  parts.push(white(20, 805, 18, 'Regulatorverdier ved slutten av tidsvinduet'))
  const newest = newestSample(recording)
  REGULATORS.forEach((regulator, r) =>
    AXES.forEach((axis, m) =>
      TERMS.forEach((term, t) => {
        const key = regulatorKey(regulator, axis, term)
        const reading = newest?.values[key]
        const text = reading?.error ? 'Lesefeil' : formatSignalValue(reading?.value)
        parts.push(white(30 + 500 * r, 835 + (3 * m + t) * 25, 18, `${key}: ${text}`))
      }),
    ),
  )
  if (recording?.source === 'demo') {
    parts.push(white(20, 1080, 14, DEMO_NOTES[0]), white(20, 1105, 14, DEMO_NOTES[1]))
  }
  parts.push('</g></svg>')
  return parts.join('')
}

/** Draws SVG text at `scale` times its size and gives a PNG data URL. */
export async function rasteriseSvg(svg: string, width: number, height: number, scale = IMAGE_SCALE): Promise<string> {
  const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }))
  try {
    const image = new Image()
    await new Promise<void>((resolve, reject) => {
      image.onload = () => resolve()
      image.onerror = () => reject(new Error(IMAGE_NOT_LOADED))
      image.src = url
    })
    const canvas = document.createElement('canvas')
    canvas.width = width * scale
    canvas.height = height * scale
    const context = canvas.getContext('2d')
    if (!context) throw new Error(NO_CANVAS)
    context.drawImage(image, 0, 0, canvas.width, canvas.height)
    return canvas.toDataURL('image/png')
  } finally {
    URL.revokeObjectURL(url)
  }
}

/** The analysis image of the window as a PNG data URL, 2000 × 2440 pixels. */
export function buildAnalysisImage(recording: AutotuneRecording | null, seconds: number, now: number): Promise<string> {
  return rasteriseSvg(buildAnalysisSvg(recording, seconds, now), IMAGE_WIDTH, IMAGE_HEIGHT)
}

/** The file name extension of an image data URL: "jpg", "webp" or "png". */
export function imageExtension(dataUrl: string): 'jpg' | 'webp' | 'png' {
  const type = /^data:([^;,]+)/.exec(dataUrl)?.[1]
  return type === 'image/jpeg' ? 'jpg' : type === 'image/webp' ? 'webp' : 'png'
}

export function dataUrlBytes(dataUrl: string): { bytes: Uint8Array; type: string } {
  const match = /^data:([^;,]+)?((?:;[^;,]*)*?);base64,(.*)$/s.exec(dataUrl)
  if (!match) throw new Error(PICTURE_UNREADABLE)
  const binary = atob(match[3])
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return { bytes, type: match[1] ?? 'application/octet-stream' }
}

export function emptyRecording(id: string, now: number): AutotuneRecording {
  return { id, source: 'plc', ip: '', startedAt: now, stoppedAt: null, bindings: [], samples: [], skippedTicks: 0 }
}

export function makePackage(
  recording: AutotuneRecording,
  seconds: ChartWindow,
  window: { from: number; to: number },
  image: string,
  notes: string,
  now: number,
): AnalysisPackage {
  return {
    schemaVersion: 1,
    createdAt: new Date(now).toISOString(),
    controller: 'Omron NX',
    protocol: 'EtherNet/IP',
    targetIntervalMs: 1000,
    recording,
    operatorNotes: notes,
    displayWindowSeconds: seconds,
    charts: [{ axis: 'X', from: window.from, to: window.to, svg: '', pngDataUrl: image }],
    instructions: '',
  }
}

/** The trimmed comment, cut after 100 words with "…". */
export function shortenComment(text: string): string {
  const trimmed = text.trim()
  const words = trimmed.split(/\s+/)
  return words.length <= COMMENT_MAX_WORDS ? trimmed : `${words.slice(0, COMMENT_MAX_WORDS).join(' ')}…`
}

const KEY_FORM = /^(PD|PI)\.[XYZ]\.[PID]$/
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v)
const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v)
const isFilledText = (v: unknown): v is string => typeof v === 'string' && v.trim() !== ''

/** The answer checked against the package's recording; fails on the first thing that does not hold. */
export function checkAnalysisReply(result: unknown, pkg: AnalysisPackage): AnalysisResult {
  const recording = pkg.recording
  if (
    !isObject(result) ||
    ('recordingId' in result && result.recordingId !== undefined && result.recordingId !== recording.id) ||
    !isFilledText(result.comment) ||
    !Array.isArray(result.suggestions) ||
    result.suggestions.length > MAX_SUGGESTIONS
  )
    throw new Error(BAD_REPLY)
  const withBindings = recording.bindings.length > 0
  const newest = newestSample(recording)
  const seen = new Set<string>()
  const suggestions: RegulatorSuggestion[] = []
  for (const s of result.suggestions as unknown[]) {
    if (!isObject(s) || typeof s.key !== 'string' || !KEY_FORM.test(s.key) || seen.has(s.key))
      throw new Error(BAD_SUGGESTION)
    seen.add(s.key)
    if (!isFiniteNumber(s.proposed) || !isFiniteNumber(s.current)) throw new Error(BAD_SUGGESTION)
    if (withBindings) {
      const reading = newest?.values[s.key]
      if (!reading || reading.error || !isFiniteNumber(reading.value)) throw new Error(BAD_SUGGESTION)
      if (Math.abs(reading.value - s.current) > CURRENT_TOLERANCE) throw new Error(BAD_SUGGESTION)
      if (!recording.bindings.some((b) => b.key === s.key && b.tag)) throw new Error(BAD_SUGGESTION)
    }
    if (s.confidence !== undefined && s.confidence !== 'low' && s.confidence !== 'medium' && s.confidence !== 'high')
      throw new Error(BAD_SUGGESTION)
    if (!isFilledText(s.reason)) throw new Error(BAD_SUGGESTION)
    suggestions.push({
      key: s.key,
      current: s.current,
      proposed: s.proposed,
      confidence: (s.confidence as Confidence | undefined) ?? 'low',
      reason: s.reason,
    })
  }
  return {
    ...(typeof result.recordingId === 'string' && { recordingId: result.recordingId }),
    comment: shortenComment(result.comment),
    suggestions,
  }
}

/** Sends the package's image and notes to the tuning analysis and gives its checked answer. */
export async function requestAnalysis(pkg: AnalysisPackage, timeoutMs = ANALYSIS_TIMEOUT_MS): Promise<AnalysisResult> {
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), timeoutMs)
  try {
    const image = pkg.charts[0].pngDataUrl
    const { bytes, type } = dataUrlBytes(image)
    const form = new FormData()
    form.append('image', new Blob([bytes as BlobPart], { type }), `autotune.${imageExtension(image)}`)
    form.append('comment', pkg.operatorNotes)
    const body = await serviceBody(`${API_BASE_V3}/autotune`, {
      method: 'POST',
      body: form,
      signal: controller.signal,
      notJsonText: BAD_REPLY,
      refusedText: ANALYSIS_FAILED,
    })
    return checkAnalysisReply(isObject(body) && body.success === true ? body.data : body, pkg)
  } catch (error) {
    if (controller.signal.aborted) throw new Error(ANALYSIS_TOO_SLOW, { cause: error })
    throw error
  } finally {
    clearTimeout(timer)
  }
}
