// The fleet map's marker pictures: the ship arrow (turned by its heading, coloured by focus and age), the yard badge
// and the name label. The HTML builders are plain functions; the Leaflet icons are made from them.
import type * as Leaflet from 'leaflet'
import { escapeHtml } from '@/lib/escapeHtml'

export const FOCUSED_FILL = '#ffc857'
export const STALE_FILL = '#ff4d5f'
export const FRESH_FILL = '#00e9a3'
export const ARROW_STROKE = '#07111f'

export interface ArrowStyle {
  width: number
  height: number
  fill: string
  stroke?: string
}

/** An SVG arrow of the given size: bottom-left, top centre, bottom-right, back notch at 0.67 of the height. */
export function arrowSvg(heading: number, style: ArrowStyle): string {
  const { width: w, height: h, fill } = style
  const notch = Math.round(h * 0.67 * 100) / 100
  return (
    `<svg width="${w}" height="${h}" viewBox="0 0 ${w} ${h}" style="transform: rotate(${heading}deg); ` +
    `transform-origin: 50% 50%; display: block">` +
    `<path d="M0 ${h} L${w / 2} 0 L${w} ${h} L${w / 2} ${notch} Z" fill="${fill}" ` +
    `stroke="${style.stroke ?? ARROW_STROKE}" stroke-width="0.8"/></svg>`
  )
}

export function shipArrowStyle(stale: boolean, focused: boolean): ArrowStyle {
  return focused
    ? { width: 20, height: 30, fill: FOCUSED_FILL }
    : { width: 14, height: 22, fill: stale ? STALE_FILL : FRESH_FILL }
}

/** The ship arrow as a Leaflet div icon, anchored at its centre. */
export function shipIcon(L: typeof Leaflet, heading: number, stale: boolean, focused: boolean): Leaflet.DivIcon {
  const style = shipArrowStyle(stale, focused)
  return L.divIcon({
    className: focused ? 'zelmo-ship-marker focused-ship-marker' : 'zelmo-ship-marker',
    iconSize: [style.width, style.height],
    iconAnchor: [style.width / 2, style.height / 2],
    html: arrowSvg(heading, style),
  })
}

/** The yard badge: a 28 px circle with the letter "V". */
export function yardIcon(L: typeof Leaflet): Leaflet.DivIcon {
  return L.divIcon({
    className: 'zelmo-yard-marker',
    iconSize: [28, 28],
    iconAnchor: [14, 14],
    html: '<div class="yard-marker-icon">V</div>',
  })
}

/** The name label's markup: the escaped name (or "Ukjent") in the ship's age colour. */
export function shipLabelHtml(name: unknown, stale: boolean): string {
  const text = typeof name === 'string' && name !== '' ? name : 'Ukjent'
  return `<div class="ship-label-text" style="color: ${stale ? STALE_FILL : FRESH_FILL}">${escapeHtml(text)}</div>`
}

export function shipLabelIcon(L: typeof Leaflet, name: unknown, stale: boolean): Leaflet.DivIcon {
  return L.divIcon({
    className: 'custom-ship-label',
    iconSize: null as unknown as Leaflet.PointExpression,
    iconAnchor: [24, -14],
    html: shipLabelHtml(name, stale),
  })
}

/** The hover tooltip of a normal arrow: the escaped name (or "Ukjent skip") in bold and the age. */
export function shipTooltipHtml(name: unknown, age: string): string {
  const text = typeof name === 'string' && name !== '' ? name : 'Ukjent skip'
  return `<div class="ship-tooltip"><b>${escapeHtml(text)}</b><br>${escapeHtml(age || 'Ukjent tidspunkt')}</div>`
}

/** A yard's permanent tooltip: the escaped name in bold. */
export function yardTooltipHtml(name: unknown): string {
  return `<b>${escapeHtml(typeof name === 'string' ? name : '')}</b>`
}
