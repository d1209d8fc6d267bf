import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createPreviewUrl, releasePreviewUrl } from '@/host/preview'

// Small parts: the test environment's Base64 is slow on megabytes.
const PART = 1000

const seam = vi.hoisted(() => ({
  desktop: true,
  calls: [] as [string, Record<string, string>][],
  failAppend: false,
}))
vi.mock('@/host/seam', () => ({
  isDesktopShell: () => seam.desktop,
  invoke: async (cmd: string, args: Record<string, string> = {}) => {
    seam.calls.push([cmd, args])
    if (cmd === 'plugin:preview|hold') return 'zelmo://localhost/__preview/ab12'
    if (cmd === 'plugin:preview|append' && seam.failAppend) throw new Error('Filen er for stor til å forhåndsvises.')
    return null
  },
}))

const decoded = (base64: string) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))

beforeEach(() => {
  seam.desktop = true
  seam.calls = []
  seam.failAppend = false
})

describe('preview addresses in the desktop window', () => {
  it('hand the bytes to the shell in parts that put the file back together exactly', async () => {
    const bytes = new Uint8Array(2 * PART + 5).map((_, i) => (i * 7) % 256)
    const url = await createPreviewUrl(bytes, 'application/pdf', PART)
    expect(url).toBe('zelmo://localhost/__preview/ab12')
    expect(seam.calls.map(([cmd]) => cmd)).toEqual([
      'plugin:preview|hold',
      'plugin:preview|append',
      'plugin:preview|append',
    ])
    expect(seam.calls[0][1].mimeType).toBe('application/pdf')
    expect(seam.calls.slice(1).every(([, args]) => args.url === url)).toBe(true)
    const parts = seam.calls.map(([, args]) => decoded(args.base64))
    expect(parts.map((p) => p.length)).toEqual([PART, PART, 5])
    const joined = new Uint8Array(bytes.length)
    let at = 0
    for (const part of parts) joined.set(part, (at += part.length) - part.length)
    expect(joined).toEqual(bytes)
  })

  it('give the held file back when a part is refused, and pass the refusal on', async () => {
    seam.failAppend = true
    await expect(createPreviewUrl(new Uint8Array(PART + 1), 'application/pdf', PART)).rejects.toThrow('for stor')
    expect(seam.calls.at(-1)).toEqual(['plugin:preview|release', { url: 'zelmo://localhost/__preview/ab12' }])
  })

  it('release a held address through the shell', () => {
    releasePreviewUrl('zelmo://localhost/__preview/ab12')
    expect(seam.calls).toEqual([['plugin:preview|release', { url: 'zelmo://localhost/__preview/ab12' }]])
  })
})

describe('preview addresses outside the window', () => {
  it('are object URLs, revoked on release, with no call to the shell', async () => {
    seam.desktop = false
    const create = vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:x')
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => undefined)
    const url = await createPreviewUrl(new TextEncoder().encode('hei'), 'text/plain;charset=utf-8')
    releasePreviewUrl(url)
    expect([url, create.mock.calls.length, revoke.mock.calls]).toEqual(['blob:x', 1, [['blob:x']]])
    expect(seam.calls).toEqual([])
    vi.restoreAllMocks()
  })
})
