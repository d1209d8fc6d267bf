// The map's ship arrow as SVG markup: a closed path from the bottom-left corner to the top centre, to the
// bottom-right corner and back in to the centre line at 0.67 of the height, turned about its centre.

export interface ArrowStyle {
  width: number
  height: number
  fill: string
  stroke?: string
  strokeWidth?: number
}

export function arrowSvg(style: ArrowStyle, headingDegrees: number): string {
  const { width: w, height: h, fill } = style
  const stroke = style.stroke ?? '#07111f'
  const strokeWidth = style.strokeWidth ?? 0.8
  const notch = Math.round(h * 0.67 * 100) / 100
  return (
    `<svg width="${w}" height="${h}" viewBox="0 0 ${w} ${h}" style="transform: rotate(${headingDegrees}deg);` +
    ` transform-origin: 50% 50%">` +
    `<path d="M0 ${h} L${w / 2} 0 L${w} ${h} L${w / 2} ${notch} Z" fill="${fill}" stroke="${stroke}"` +
    ` stroke-width="${strokeWidth}"/></svg>`
  )
}
