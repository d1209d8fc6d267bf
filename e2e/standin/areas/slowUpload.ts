// A test endpoint that takes an upload of any size and reads it at a set pace, so tests can hold a body on the
// wire for as long as they need. Exists only with the test secret and answers only requests that carry it.
import { HttpError, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'

export const SLOW_UPLOAD_PATH = '/__test/slow-upload'
const MAX_BYTES_PER_SECOND = 1 << 30

interface ReceivedUpload {
  bytes: number
  milliseconds: number
}

/** Counts the body's bytes, pausing the socket so they arrive no faster than `bytesPerSecond`. */
function readPaced(req: StandinRequest, bytesPerSecond: number): Promise<ReceivedUpload> {
  const started = Date.now()
  const incoming = req.incoming
  return new Promise((resolve, reject) => {
    let bytes = 0
    incoming.on('data', (chunk: Buffer) => {
      bytes += chunk.length
      const due = started + (bytes / bytesPerSecond) * 1000
      const ahead = due - Date.now()
      if (ahead > 0) {
        incoming.pause()
        setTimeout(() => incoming.resume(), ahead)
      }
    })
    let ended = false
    incoming.on('end', () => {
      ended = true
      resolve({ bytes, milliseconds: Date.now() - started })
    })
    // A sender that gives up ends the read; the reply has nobody to go to.
    const abandoned = () => ended || reject(new HttpError(400, 'Opplastingen ble avbrutt.'))
    incoming.on('error', abandoned)
    incoming.on('close', abandoned)
  })
}

export const slowUploadArea: AreaFactory = ({ testGuard }) => {
  let uploads: ReceivedUpload[] = []
  return {
    name: 'slow-upload',
    install({ api }) {
      if (!testGuard) return
      const guard = testGuard
      const handler = async (req: StandinRequest) => {
        guard(req)
        const pace = Number(req.query.get('bytesPerSecond'))
        if (!Number.isInteger(pace) || pace < 1 || pace > MAX_BYTES_PER_SECOND) {
          throw new HttpError(400, 'bytesPerSecond må være et heltall fra 1.')
        }
        const upload = await readPaced(req, pace)
        uploads.push(upload)
        return ok(upload)
      }
      api.post(SLOW_UPLOAD_PATH, handler, { ownBody: true })
      api.put(SLOW_UPLOAD_PATH, handler, { ownBody: true })
    },
    reset() {
      uploads = []
    },
    snapshot: () => uploads,
  }
}
