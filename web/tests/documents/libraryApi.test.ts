import { afterEach, describe, expect, it, vi } from 'vitest'
import { FILE_NOT_READ, fetchFileBytes } from '@/features/documents/libraryApi'
import { cutOff, fakeService } from '../support/fakeService'

afterEach(() => {
  vi.unstubAllGlobals()
})

describe("a library file's bytes", () => {
  it('arrive whole', async () => {
    fakeService(() => new Response('%PDF-1.4'))
    const bytes = await fetchFileBytes('http://127.0.0.1:18500/api/v3/files/1/download', 'application/pdf')
    expect(new TextDecoder().decode(bytes)).toBe('%PDF-1.4')
  })

  it("cut off while they are read fail with our text, never the browser's", async () => {
    fakeService(() => cutOff('%PDF-1.4'))
    await expect(fetchFileBytes('http://127.0.0.1:18500/api/v3/files/1/download', 'application/pdf')).rejects.toThrow(
      new Error(FILE_NOT_READ),
    )
  })
})
