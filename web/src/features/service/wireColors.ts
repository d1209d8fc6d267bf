// The wire colour vocabulary of the joystick pages: a colour word becomes a swatch and a Norwegian name. Words are
// matched whatever their case and surrounding blanks; a word outside the table is used as written (a CSS colour in
// the data paints as such).

export const wireColorTable: Readonly<Record<string, { css: string; name: string }>> = {
  black: { css: '#111111', name: 'Svart' },
  white: { css: '#ffffff', name: 'Hvit' },
  red: { css: '#ff3b30', name: 'Rød' },
  blue: { css: '#0074d9', name: 'Blå' },
  green: { css: '#2ecc40', name: 'Grønn' },
  yellow: { css: '#ffdc00', name: 'Gul' },
  orange: { css: '#ff851b', name: 'Oransje' },
  purple: { css: '#b10dc9', name: 'Lilla' },
  pink: { css: '#ff69b4', name: 'Rosa' },
  ping: { css: '#ff69b4', name: 'Rosa' },
  grey: { css: '#808080', name: 'Grå' },
  gray: { css: '#808080', name: 'Grå' },
  transparent: { css: 'transparent', name: 'Transparent' },
}

const entryOf = (key: string) => (Object.hasOwn(wireColorTable, key) ? wireColorTable[key] : undefined)

export function wireColorKey(color: string | null | undefined): string {
  return String(color ?? '')
    .trim()
    .toLowerCase()
}

export function wireColorCss(color: string | null | undefined): string {
  const key = wireColorKey(color)
  if (!key) return 'transparent'
  return entryOf(key)?.css ?? String(color)
}

export function wireColorName(color: string | null | undefined): string {
  const key = wireColorKey(color)
  if (!key) return ''
  return entryOf(key)?.name ?? String(color)
}

/** The swatch's fill and border; `size` in pixels (18 on the colour codes, 19 on the replacement guide). */
export function wireChipStyle(color: string | null | undefined, size = 18): Record<string, string> {
  return {
    width: `${size}px`,
    height: `${size}px`,
    background: wireColorCss(color),
    border: `1px solid ${wireColorKey(color) === 'white' ? 'hsl(var(--border))' : 'rgb(255 255 255 / 0.16)'}`,
  }
}

/** A colour's name, or "–" when it has none. */
export function wireColorLabel(color: string | null | undefined): string {
  return wireColorName(color) || '–'
}

/** The label of a one- or two-coloured wire: "Blå / Hvit", one name, or "–" when neither is given. */
export function wireColorsLabel(primary: string | null | undefined, secondary?: string | null): string {
  return [wireColorName(primary), wireColorName(secondary)].filter(Boolean).join(' / ') || '–'
}

/** The swatches of a wire: the first when given, the second when given and not the same colour. */
export function wireSwatches(primary: string | null | undefined, secondary?: string | null): string[] {
  const first = wireColorKey(primary)
  const second = wireColorKey(secondary)
  return [...(first ? [String(primary)] : []), ...(second && second !== first ? [String(secondary)] : [])]
}
