import { Blob as NodeBlob } from 'node:buffer'
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest'
import { cleanSvg, safePicture } from '@/lib/safePicture'

// jsdom's Blob cannot be read back as text; Node's can, as a browser's can.
beforeAll(() => vi.stubGlobal('Blob', NodeBlob))
afterAll(() => vi.unstubAllGlobals())

// Pinned down for issue 38: an SVG picture of the service opened at its blob: address ran its script.
const HOSTILE_SVG = `<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 10 10" onload="steal()">
  <script>steal()</script>
  <script xlink:href="https://evil.example/x.js"/>
  <foreignObject width="10" height="10"><div xmlns="http://www.w3.org/1999/xhtml"><img src="x" onerror="steal()"/></div></foreignObject>
  <a href="javascript:steal()"><rect id="r" width="5" height="5" fill="#0a0" onclick="steal()"/></a>
  <a xlink:href="javascript:steal()"><circle cx="5" cy="5" r="2"/></a>
  <set attributeName="onmouseover" to="steal()"/>
  <animate attributeName="href" values="javascript:steal()"/>
  <iframe src="javascript:steal()"/>
  <use href="data:image/svg+xml,%3Csvg%20onload%3D%22steal()%22%2F%3E"/>
</svg>`

function parsed(text: string): Document {
  return new DOMParser().parseFromString(text, 'image/svg+xml')
}

describe('SVG pictures', () => {
  it('keep their drawing and lose everything that can run', () => {
    const text = cleanSvg(HOSTILE_SVG)
    expect(text).not.toMatch(/steal|script|foreignObject|evil|iframe|<set|<animate|<use|data:/i)
    const svg = parsed(text).documentElement
    expect(svg.namespaceURI).toBe('http://www.w3.org/2000/svg')
    expect(svg.getAttribute('viewBox')).toBe('0 0 10 10')
    expect(svg.querySelector('rect')?.getAttribute('fill')).toBe('#0a0')
    expect(svg.querySelector('circle')).not.toBeNull()
    for (const element of svg.querySelectorAll('*'))
      for (const attribute of element.attributes) expect(attribute.name).not.toMatch(/^on/i)
  })

  it.each([
    ['no SVG at all', '<html><script>steal()</script></html>'],
    ['text', 'bare tekst'],
    ['an empty file', ''],
  ])('of %s become an empty picture', (_label, text) => {
    expect(cleanSvg(text)).toBe('<svg xmlns="http://www.w3.org/2000/svg"/>')
  })
})

describe('a picture of the service', () => {
  it('as SVG is cleaned and keeps its type (with parameters)', async () => {
    const safe = await safePicture(new Blob([HOSTILE_SVG], { type: 'image/SVG+xml; charset=utf-8' }))
    expect(safe.type).toBe('image/svg+xml')
    expect(await safe.text()).not.toContain('steal')
  })

  it.each(['image/png', 'image/jpeg', 'image/webp', 'image/gif'])('as %s stays as it is', async (type) => {
    const picture = new Blob([new Uint8Array([1, 2, 3])], { type })
    expect(await safePicture(picture)).toBe(picture)
  })

  it.each(['text/html', 'application/xhtml+xml', 'text/xml', ''])(
    'as %j is held as plain bytes that no tab shows as a page',
    async (type) => {
      const safe = await safePicture(new Blob(['<script>steal()</script>'], { type }))
      expect(safe.type).toBe('application/octet-stream')
      expect(await safe.text()).toBe('<script>steal()</script>')
    },
  )
})
