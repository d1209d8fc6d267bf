// Pictures the service sends become blob: addresses of the page's own origin, with the media type the service gave.
// An SVG picture opened at such an address as its own tab would run its scripts with the page's rights (and read
// the sign-in), so an SVG is cleaned of everything that can run before it gets an address. Raster pictures stay as
// they are; bytes of any other type are held as plain bytes, which no tab shows as a page.
import DOMPurify from 'dompurify'

const SVG_TYPE = 'image/svg+xml'
const SVG_NAMESPACE = 'http://www.w3.org/2000/svg'
const EMPTY_SVG = `<svg xmlns="${SVG_NAMESPACE}"/>`
const RASTER_TYPES = new Set([
  'image/png',
  'image/jpeg',
  'image/gif',
  'image/webp',
  'image/avif',
  'image/bmp',
  'image/x-icon',
  'image/vnd.microsoft.icon',
])

/** The SVG text with only drawing left: no scripts, event attributes, foreign content or script addresses. */
export function cleanSvg(text: string): string {
  const fragment = DOMPurify.sanitize(text, {
    USE_PROFILES: { svg: true, svgFilters: true },
    RETURN_DOM_FRAGMENT: true,
  })
  const root = fragment?.firstElementChild
  if (!root || root.namespaceURI !== SVG_NAMESPACE || root.localName !== 'svg') return EMPTY_SVG
  // As XML, so the picture keeps its namespaces when it is opened on its own.
  return new XMLSerializer().serializeToString(root)
}

/** The picture as it may be given an address of the page's origin. */
export async function safePicture(picture: Blob): Promise<Blob> {
  const type = picture.type.split(';')[0]!.trim().toLowerCase()
  if (RASTER_TYPES.has(type)) return picture
  if (type === SVG_TYPE) return new Blob([cleanSvg(await picture.text())], { type: SVG_TYPE })
  return new Blob([picture], { type: 'application/octet-stream' })
}

/** An object address of the picture, made safe first; the caller revokes it. */
export async function pictureObjectUrl(picture: Blob): Promise<string> {
  return URL.createObjectURL(await safePicture(picture))
}
