// The colour file of a 3D model: the colours of some of its parts and its arrow annotations. Reading checks the
// whole file before anything is taken; writing gives the exact text an export saves (the HL40 page's own file is
// such a text, so an exported file can replace it as it stands).

/** An arrow annotation: its tip in the model's own coordinates, its label's top-left corner relative to the tip. */
export interface ModelAnnotation {
  id: string
  text: string
  point: [number, number, number]
  offset: [number, number]
}

export interface ModelColorFile {
  version: number
  modelId: string
  colors: Record<string, string>
  annotations?: ModelAnnotation[]
}

export const DEFAULT_PART_COLOR = '#a5bac7'
export const MAX_ANNOTATIONS = 100
export const MAX_ANNOTATION_TEXT = 500
export const MAX_LABEL_OFFSET = 500

export const COLOR_FILE_TEXTS = {
  wrongModel: 'Fargefilen passer ikke til denne modellen.',
  badColors: 'Fargefilen inneholder ugyldige farger.',
  badList: 'Ugyldig liste med forklaringer (maks 100).',
  badAnnotation: 'En forklaring i filen har ugyldig tekst eller plassering.',
  readFailed: 'Kunne ikke lese fargefilen.',
} as const

/** A colour file that breaks a rule; its message is the text the viewer shows. */
export class ColorFileError extends Error {}

const PART_ID = /^part-\d+$/
const HEX_COLOR = /^#[0-9a-f]{6}$/i
const ANNOTATION_ID = /^[\w-]{1,80}$/

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

const finiteList = (value: unknown, length: number): value is number[] =>
  Array.isArray(value) &&
  value.length === length &&
  value.every((item) => typeof item === 'number' && Number.isFinite(item))

/** The file's `annotations` as new, checked objects; throws `ColorFileError` at the first broken rule. */
export function validateAnnotationList(list: unknown): ModelAnnotation[] {
  if (list === undefined) return []
  if (!Array.isArray(list) || list.length > MAX_ANNOTATIONS) throw new ColorFileError(COLOR_FILE_TEXTS.badList)
  const seen = new Set<string>()
  return list.map((item: unknown) => {
    const ok =
      isRecord(item) &&
      typeof item.id === 'string' &&
      ANNOTATION_ID.test(item.id) &&
      !seen.has(item.id) &&
      typeof item.text === 'string' &&
      item.text.trim() !== '' &&
      item.text.length <= MAX_ANNOTATION_TEXT &&
      finiteList(item.point, 3) &&
      finiteList(item.offset, 2) &&
      item.offset.every((d) => Math.abs(d) <= MAX_LABEL_OFFSET)
    if (!ok) throw new ColorFileError(COLOR_FILE_TEXTS.badAnnotation)
    const id = item.id as string
    seen.add(id)
    const point = item.point as number[]
    const offset = item.offset as number[]
    return {
      id,
      text: item.text as string,
      point: [point[0], point[1], point[2]],
      offset: [offset[0], offset[1]],
    }
  })
}

export interface ReadColorFile {
  /** Part id → colour as written, in the file's order. */
  colors: Map<string, string>
  annotations: ModelAnnotation[]
}

/**
 * Reads a colour file against the viewer's model id; throws `ColorFileError` when it does not fit the model or
 * breaks a rule. A file without `colors` (or with null there) counts as one with invalid colours.
 */
export function readColorFile(config: unknown, modelId: string): ReadColorFile {
  if (!isRecord(config) || config.version !== 1 || config.modelId !== modelId)
    throw new ColorFileError(COLOR_FILE_TEXTS.wrongModel)
  const { colors } = config
  if (!isRecord(colors)) throw new ColorFileError(COLOR_FILE_TEXTS.badColors)
  const entries = Object.entries(colors)
  if (entries.some(([part, color]) => !PART_ID.test(part) || typeof color !== 'string' || !HEX_COLOR.test(color)))
    throw new ColorFileError(COLOR_FILE_TEXTS.badColors)
  const annotations = validateAnnotationList(config.annotations)
  return { colors: new Map(entries as [string, string][]), annotations }
}

/**
 * The exported file's text: two-space JSON of version, model id, colours (in first-set order) and annotations (in
 * list order), keys in that order, numbers in their shortest exact form, one line feed at the end.
 */
export function colorFileText(modelId: string, colors: Map<string, string>, annotations: ModelAnnotation[]): string {
  const file = {
    version: 1,
    modelId,
    colors: Object.fromEntries(colors),
    annotations: annotations.map(({ id, text, point, offset }) => ({ id, text, point, offset })),
  }
  return `${JSON.stringify(file, null, 2)}\n`
}

/** The distinct colours in use, in lower case, sorted by character code. */
export function usedColors(colors: Iterable<string>): string[] {
  return [...new Set([...colors].map((color) => color.toLowerCase()))].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))
}
