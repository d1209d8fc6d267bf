import { describe, expect, it } from 'vitest'
import {
  categoryForFileName,
  downloadName,
  fileKind,
  fileRowDate,
  formatFileDate,
  formatFileSize,
  isUploadFileName,
  keptSelection,
  normalizeExtension,
  resolveFileUrl,
  visibleFiles,
  type LibraryFile,
} from '@/features/documents/libraryFiles'
import { readFileListReply } from '@/features/documents/libraryApi'

const NBSP = '\u00a0'

describe('formatFileSize', () => {
  it.each([
    [0, '0 B'],
    [999, '999 B'],
    [1000, '1 kB'],
    [1536, '1,5 kB'],
    [1234567, '1,2 MB'],
    // The unit is chosen before rounding: 999.999 kB rounds up to 1 000 kB, never to 1 MB.
    [999999, `1${NBSP}000 kB`],
    [1250, '1,3 kB'],
    [5e12, `5${NBSP}000 GB`],
    ['2048', '2 kB'],
    [undefined, 'Ukjent størrelse'],
    [null, 'Ukjent størrelse'],
    ['', 'Ukjent størrelse'],
    ['mange', 'Ukjent størrelse'],
    [-1, 'Ukjent størrelse'],
    [Infinity, 'Ukjent størrelse'],
  ])('%j gives %j', (value, text) => {
    expect(formatFileSize(value)).toBe(text)
  })
})

describe('formatFileDate and the row date', () => {
  it.each([
    ['2026-03-05T10:00:00', '5. mars 2026'],
    ['2025-12-15', '15. des. 2025'],
    ['', 'Ukjent dato'],
    [null, 'Ukjent dato'],
    ['i går', 'i går'],
  ])('%j gives %j', (value, text) => {
    expect(formatFileDate(value)).toBe(text)
  })

  it('shows created_at when updated_at is empty', () => {
    const file = { id: 1, name: 'a', created_at: '2026-03-05T10:00:00', updated_at: '' }
    expect(fileRowDate(file)).toBe('5. mars 2026')
    expect(fileRowDate({ ...file, updated_at: '2025-12-15T12:00:00' })).toBe('15. des. 2025')
  })
})

describe('extensions, kinds and categories', () => {
  it.each([
    ['PDF', 'pdf', 'pdf'],
    ['.Docx', 'docx', 'word'],
    ['  .csv ', 'csv', 'excel'],
    ['..md', '.md', 'other'],
    ['', '', 'other'],
    [null, '', 'other'],
    ['exe', 'exe', 'other'],
  ])('%j normalises to %j, kind %s', (extension, normal, kind) => {
    expect(normalizeExtension(extension)).toBe(normal)
    expect(fileKind({ extension })).toBe(kind)
  })

  it.each([
    ['rapport.final.docx', true, 'Dokumenter'],
    ['DATA.CSV', true, 'Regneark'],
    ['arkiv.zip', true, 'Annet'],
    ['logg.LOG', true, 'Tekst'],
    ['README', false, 'Annet'],
    ['.docx', true, 'Dokumenter'],
    ['program.exe', false, 'Annet'],
    ['docx', false, 'Annet'],
  ])('upload of %j: accepted %s, category %s', (name, accepted, category) => {
    expect(isUploadFileName(name)).toBe(accepted)
    expect(categoryForFileName(name)).toBe(category)
  })
})

describe('resolveFileUrl', () => {
  const base = 'https://tjeneste.example:8500/api/v3'
  it.each([
    ['files/7/download', `${base}/files/7/download`],
    ['/files/7/download', `${base}/files/7/download`],
    ['https://cdn.example/x.pdf', 'https://cdn.example/x.pdf'],
    ['http://127.0.0.1:1/x', 'http://127.0.0.1:1/x'],
    ['blob:http://127.0.0.1/abc', 'blob:http://127.0.0.1/abc'],
    // Only the three schemes pass unchanged; anything else is a path of the service.
    ['javascript:alert(1)', `${base}/javascript:alert(1)`],
    ['//evil.example/x', `${base}//evil.example/x`],
  ])('%j resolves to %j', (url, resolved) => {
    expect(resolveFileUrl(url, base)).toBe(resolved)
  })
})

describe('downloadName', () => {
  it.each([
    [{ original_name: 'Håndbok v2.docx', name: 'Håndbok', extension: 'docx' }, 'Håndbok v2.docx'],
    [{ original_name: '', name: 'Håndbok', extension: '.DOCX' }, 'Håndbok.docx'],
    [{ original_name: null, name: 'Notat', extension: '' }, 'Notat'],
  ])('%j is saved as %j', (fields, name) => {
    expect(downloadName({ id: 1, ...fields })).toBe(name)
  })
})

const file = (id: number, name: string, category: string, extra: Partial<LibraryFile> = {}): LibraryFile => ({
  id,
  name,
  category,
  original_name: '',
  description: '',
  extension: '',
  uploaded_by_name: 'Kari Admin',
  ...extra,
})

const library: LibraryFile[] = [
  file(1, 'Personalhåndbok', 'Dokumenter', { extension: 'docx', description: 'Rutiner og regler' }),
  file(2, 'Sikkerhet', 'PDF', { extension: 'pdf' }),
  file(3, 'Rutiner', 'Tekst', { extension: 'txt', original_name: 'rutiner-verksted.txt' }),
  file(4, 'Timeliste', 'Regneark', { extension: 'xlsx', uploaded_by_name: 'Pål Pdfsen' }),
  file(5, 'Notat', 'Tekst', { extension: 'md', description: 'Møtereferat' }),
  file(6, 'Arkiv', 'annet', { extension: 'zip' }),
]
const ids = (files: LibraryFile[]) => files.map((f) => f.id)

describe('the visible list', () => {
  it.each([
    ['Alle', '', [1, 2, 3, 4, 5, 6]],
    ['Tekst', '', [3, 5]],
    // The chip is compared exactly: "annet" is not "Annet".
    ['Annet', '', []],
    ['Alle', 'pdf', [2, 4]],
    ['Alle', ' PDF ', [2, 4]],
    ['Alle', 'verksted', [3]],
    ['Alle', 'rutiner', [1, 3]],
    ['Alle', 'møte', [5]],
    ['Alle', 'mote', []],
    ['Alle', 'kari admin', [1, 2, 3, 5, 6]],
    ['Tekst', 'rutiner', [3]],
    ['Alle', 'docx dokumenter', [1]],
    ['Alle', 'dokumenter docx', []],
  ])('chip %j and search %j show %j', (chip, search, shown) => {
    expect(ids(visibleFiles(library, chip, search))).toEqual(shown)
  })

  it('keeps the selection while it is visible, else takes the first visible file, else none', () => {
    const text = visibleFiles(library, 'Tekst', '')
    expect(keptSelection(text, library[4])?.id).toBe(5)
    // The chip "Tekst" hides the selected PDF: the first text file takes its place.
    expect(keptSelection(text, library[1])?.id).toBe(3)
    expect(keptSelection(text, null)?.id).toBe(3)
    expect(keptSelection(visibleFiles(library, 'Annet', ''), library[0])).toBeNull()
    // Matched by id, not by object: a reloaded list keeps the same file selected.
    expect(keptSelection(text, { ...library[4] })?.id).toBe(5)
  })
})

describe('the list reply', () => {
  const files = [{ id: 1, name: 'a' }]
  it.each([
    ['data as the list', { isAdmin: true, data: files }, true, files, ''],
    ['data.files', { isAdmin: 1, data: { files } }, true, files, ''],
    ['isAdmin as text', { isAdmin: 'ja', data: [] }, true, [], ''],
    ['isAdmin zero', { isAdmin: 0, data: [] }, false, [], ''],
    [
      'data of no shape, with a message',
      { isAdmin: true, data: {}, message: 'Feil i arkivet.' },
      true,
      null,
      'Feil i arkivet.',
    ],
    [
      'data missing, blank message',
      { isAdmin: false, message: '  ' },
      false,
      null,
      'Serveren returnerte ugyldige fildata.',
    ],
    ['not an object', 'tekst', false, null, 'Serveren returnerte ugyldige fildata.'],
  ])('%s', (_, body, isAdmin, list, message) => {
    const reply = readFileListReply(body)
    expect(reply.isAdmin).toBe(isAdmin)
    expect(reply.files).toEqual(list)
    if (list === null) expect(reply.message).toBe(message)
  })
})
