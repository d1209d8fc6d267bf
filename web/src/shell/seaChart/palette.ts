// The two palette colours the sea chart draws in, read from the document root's style. A frame must not read them
// (reading the computed style costs a style pass and new objects every frame), so they are read once and again only
// when something that can change them changed: the root's attributes (its inline style, a class), the style sheets
// in the document's head (added, removed or edited, as the development server does) or a linked sheet that loaded.

export interface ChartPalette {
  primary: string
  muted: string
}

function colour(style: CSSStyleDeclaration, name: string, fallback: string): string {
  const value = style.getPropertyValue(name).trim()
  return value ? `hsl(${value})` : fallback
}

export function readPalette(): ChartPalette {
  const style = getComputedStyle(document.documentElement)
  return {
    primary: colour(style, '--primary', 'hsl(195 85% 50%)'),
    muted: colour(style, '--muted', 'hsl(210 15% 20%)'),
  }
}

/** Calls changed() with the new palette whenever it differs from the last one read; hands back the stop. */
export function watchPalette(initial: ChartPalette, changed: (palette: ChartPalette) => void): () => void {
  let current = initial
  const check = () => {
    const next = readPalette()
    if (next.primary === current.primary && next.muted === current.muted) return
    current = next
    changed(next)
  }
  const observer = new MutationObserver(check)
  observer.observe(document.documentElement, { attributes: true })
  observer.observe(document.head, { childList: true, subtree: true, characterData: true })
  const onLoad = (event: Event) => {
    if (event.target instanceof HTMLLinkElement) check()
  }
  document.addEventListener('load', onLoad, true)
  return () => {
    observer.disconnect()
    document.removeEventListener('load', onLoad, true)
  }
}
