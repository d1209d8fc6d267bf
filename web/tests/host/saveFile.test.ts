import { beforeEach, describe, expect, it, vi } from 'vitest'
import { saveFileAs } from '@/host/saveFile'

const seam = vi.hoisted(() => ({
  desktop: true,
  calls: [] as [string, unknown][],
  answers: new Map<string, unknown>(),
}))
vi.mock('@/host/seam', () => ({
  isDesktopShell: () => seam.desktop,
  invoke: async (cmd: string, args: unknown = {}) => {
    seam.calls.push([cmd, args])
    const answer = seam.answers.get(cmd)
    if (answer instanceof Error) throw answer
    return answer ?? null
  },
}))

const filter = { name: 'Fargefil', extensions: ['json'] }

beforeEach(() => {
  seam.desktop = true
  seam.calls = []
  seam.answers.clear()
})

describe('saveFileAs in the desktop shell', () => {
  it('asks for a path with the name and one filter, then writes the bytes there as Base64', async () => {
    seam.answers.set('plugin:dialog|save', '/home/ola/farger.json')
    // Every byte value, and more than one conversion step's worth, so no byte is lost or re-encoded as text.
    const bytes = new Uint8Array(0x8000 + 300).map((_, i) => i % 256)
    await expect(saveFileAs('farger.json', bytes, filter)).resolves.toBe('saved')
    expect(seam.calls[0]).toEqual(['plugin:dialog|save', { defaultPath: 'farger.json', filters: [filter] }])
    const [cmd, args] = seam.calls[1] as [string, { path: string; base64: string }]
    expect(cmd).toBe('plugin:fs|write_file')
    expect(args.path).toBe('/home/ola/farger.json')
    expect(Uint8Array.from(atob(args.base64), (c) => c.charCodeAt(0))).toEqual(bytes)
  })

  it.each([null, ''])('writes nothing when the dialog answers %j (cancelled)', async (answer) => {
    seam.answers.set('plugin:dialog|save', answer)
    await expect(saveFileAs('a.png', new Uint8Array([1]), { name: 'Bilde', extensions: ['png'] })).resolves.toBe(
      'cancelled',
    )
    expect(seam.calls.map(([cmd]) => cmd)).toEqual(['plugin:dialog|save'])
  })

  it("passes the file service's failure on", async () => {
    seam.answers.set('plugin:dialog|save', '/tmp/a.png')
    seam.answers.set('plugin:fs|write_file', new Error('failed to write file at path: /tmp/a.png'))
    await expect(saveFileAs('a.png', new Uint8Array([1]), filter)).rejects.toThrow('failed to write file')
  })
})

describe('saveFileAs outside the shell', () => {
  it('starts a browser download under the name and releases the address after a second', async () => {
    vi.useFakeTimers()
    seam.desktop = false
    const created: Blob[] = []
    const revoked: string[] = []
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => (created.push(blob as Blob), 'blob:x'))
    vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url) => void revoked.push(url))
    const clicked: string[] = []
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(`${this.download} ${this.href}`)
    })
    await expect(saveFileAs('fq-autotune.png', new Uint8Array([1, 2]), filter, 'image/png')).resolves.toBe('saved')
    expect(seam.calls).toEqual([])
    expect(clicked).toEqual(['fq-autotune.png blob:x'])
    expect(created[0]?.type).toBe('image/png')
    vi.advanceTimersByTime(999)
    expect(revoked).toEqual([])
    vi.advanceTimersByTime(1)
    expect(revoked).toEqual(['blob:x'])
    vi.useRealTimers()
    vi.restoreAllMocks()
  })
})
