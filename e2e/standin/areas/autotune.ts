// The regulator tuning analysis: POST /api/v3/autotune takes a picture of the recording ("image", PNG, JPEG or
// WebP up to 10 MB) and the operator's comment ("comment", optional) and answers an assessment with proposed
// regulator values. By default the proposals' current values are the page's demo constants, so a demo recording
// passes the page's check. A test control scripts a user's next reply: any body (envelope or bare, success false,
// bad shapes), a status and a delay.
import { HttpError, objectBody, ok, type Reply } from '../http'
import { parseMultipart } from '../multipart'
import type { AreaFactory } from '../area'

const MAX_IMAGE_BYTES = 10 * 1024 * 1024
const MAX_COMMENT_BYTES = 4 * 10_000

export interface ScriptedReply {
  status?: number
  body: unknown
  delayMs?: number
}

export interface RecordedAnalysis {
  userEmail: string
  filename: string
  type: 'png' | 'jpeg' | 'webp'
  bytes: number
  /** Width and height of a PNG, from its header. */
  size: [number, number] | null
  comment: string | null
}

function pictureType(data: Buffer): RecordedAnalysis['type'] | null {
  if (data.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) return 'png'
  if (data[0] === 0xff && data[1] === 0xd8 && data[2] === 0xff) return 'jpeg'
  if (data.subarray(0, 4).toString('latin1') === 'RIFF' && data.subarray(8, 12).toString('latin1') === 'WEBP')
    return 'webp'
  return null
}

const pngSize = (data: Buffer): [number, number] | null =>
  data.length >= 24 && data.subarray(12, 16).toString('latin1') === 'IHDR'
    ? [data.readUInt32BE(16), data.readUInt32BE(20)]
    : null

/** The default assessment: long enough that the page shortens it, with one uncertain proposal. */
export const DEFAULT_COMMENT = Array.from(
  { length: 12 },
  (_, i) => `Punkt ${i + 1}: avviket svinger etter sprangene, og PD-utgangen reagerer sent på fartsendringen i aksen.`,
).join(' ')

export const DEFAULT_SUGGESTIONS = [
  { key: 'PD.X.P', current: -0.2, proposed: -0.25, confidence: 'high', reason: 'Raskere retur etter utslag i X.' },
  { key: 'PD.X.D', current: -17, proposed: -19, confidence: 'high', reason: 'Mer demping av X-fart.' },
  { key: 'PD.Y.D', current: -15, proposed: -18, confidence: 'medium', reason: 'Y-responsen er urolig.' },
  { key: 'PI.Y.P', current: 11, proposed: 9.5, reason: 'Mindre oversving i Y.' },
  { key: 'PI.Z.I', current: 0.4, proposed: 0.35, confidence: 'high', reason: 'Rolig integrasjon i Z.' },
]

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms))

export const autotuneArea: AreaFactory = ({ users }) => {
  let scripted = new Map<number, ScriptedReply[]>()
  let analyses: RecordedAnalysis[] = []

  async function analyse(req: Parameters<typeof users.authenticate>[0]): Promise<Reply> {
    const user = users.authenticate(req)
    const { fields, files } = await parseMultipart(req, {
      fileBytes: MAX_IMAGE_BYTES,
      fieldBytes: MAX_COMMENT_BYTES,
      parts: 4,
    })
    const image = files.get('image')
    if (!image) throw new HttpError(400, 'Bildet mangler.')
    const type = pictureType(image.data)
    if (!type) throw new HttpError(400, 'Bildet må være PNG, JPEG eller WebP.')
    const comment = fields.get('comment') ?? null
    analyses.push({
      userEmail: user.email,
      filename: image.filename,
      type,
      bytes: image.data.length,
      size: type === 'png' ? pngSize(image.data) : null,
      comment,
    })
    const next = scripted.get(user.id)?.shift()
    if (next) {
      if (next.delayMs) await wait(next.delayMs)
      return { status: next.status ?? 200, body: next.body }
    }
    return ok({ comment: DEFAULT_COMMENT, suggestions: DEFAULT_SUGGESTIONS })
  }

  return {
    name: 'autotune',
    install({ api }) {
      api.post('/api/v3/autotune', analyse, { maxBodyBytes: MAX_IMAGE_BYTES + (1 << 20) })
    },
    installTestControl(api, guard) {
      // {email, reply: {status?, body, delayMs?}}: that user's next analysis answers this.
      api.post('/__test/autotune/next', (req) => {
        guard(req)
        const { email, reply } = objectBody(req)
        const user = users.find(String(email ?? ''))
        if (!user) throw new HttpError(404, 'Fant ikke brukeren.')
        if (!reply || typeof reply !== 'object' || !('body' in reply)) throw new HttpError(400, 'reply.body mangler.')
        scripted.set(user.id, [...(scripted.get(user.id) ?? []), reply as ScriptedReply])
        return ok()
      })
    },
    reset() {
      scripted = new Map()
      analyses = []
    },
    snapshot: () => ({ analyses }),
  }
}
