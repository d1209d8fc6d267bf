// Reading a multipart/form-data body: text fields and files by part name, each name at most once.
import busboy from 'busboy'
import { HttpError, type StandinRequest } from './http'

export interface UploadedFile {
  filename: string
  data: Buffer
}

export interface MultipartForm {
  fields: Map<string, string>
  files: Map<string, UploadedFile>
}

export interface MultipartLimits {
  /** Largest file part in bytes. */
  fileBytes: number
  /** Largest text field in bytes. */
  fieldBytes: number
  /** Most parts in all. */
  parts: number
}

const NOT_MULTIPART = 'Forespørselen må sendes som multipart/form-data.'
const BROKEN = 'Forespørselen har ugyldig multipart-innhold.'

/** The form of a buffered multipart body; a 400 refusal for a broken body, a repeated name or a part over a limit. */
export function parseMultipart(req: StandinRequest, limits: MultipartLimits): Promise<MultipartForm> {
  if (!/^multipart\/form-data\s*;/i.test(req.headers['content-type'] ?? '')) throw new HttpError(400, NOT_MULTIPART)
  let parser: busboy.Busboy
  try {
    parser = busboy({
      headers: req.headers,
      defParamCharset: 'utf8',
      limits: { fileSize: limits.fileBytes, fieldSize: limits.fieldBytes, parts: limits.parts },
    })
  } catch {
    throw new HttpError(400, NOT_MULTIPART)
  }
  return new Promise((resolve, reject) => {
    const form: MultipartForm = { fields: new Map(), files: new Map() }
    let problem: string | null = null
    const refuse = (message: string) => void (problem ??= message)
    const claim = (name: string) => {
      if (form.fields.has(name) || form.files.has(name)) refuse(`Feltet «${name}» er sendt mer enn én gang.`)
    }
    parser.on('field', (name, value, info) => {
      claim(name)
      if (info.valueTruncated || info.nameTruncated) refuse(`Feltet «${name}» er for langt.`)
      form.fields.set(name, value)
    })
    parser.on('file', (name, stream, info) => {
      claim(name)
      const chunks: Buffer[] = []
      stream.on('data', (chunk: Buffer) => chunks.push(chunk))
      stream.on('limit', () => refuse(`Filen «${info.filename}» er for stor.`))
      stream.on('end', () => form.files.set(name, { filename: info.filename, data: Buffer.concat(chunks) }))
    })
    parser.on('partsLimit', () => refuse('Forespørselen har for mange deler.'))
    parser.on('error', () => reject(new HttpError(400, BROKEN)))
    parser.on('close', () => (problem ? reject(new HttpError(400, problem)) : resolve(form)))
    parser.end(req.rawBody)
  })
}
