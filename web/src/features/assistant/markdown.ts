// Messages of the assistant chat as Markdown. Raw HTML stays text, and markdown-it's own link check refuses
// script, file and non-image data addresses. An image would load its address as soon as the answer shows, a
// channel for an injected answer to send conversation text to a foreign host, so an image becomes a plain link
// to its address labelled by its alt text.
import MarkdownIt from 'markdown-it'

const md = new MarkdownIt('default', { html: false, breaks: true, linkify: true, typographer: false })

md.renderer.rules.image = (tokens, index, options, env, self) => {
  const token = tokens[index]
  const address = String(token.attrGet('src') ?? '')
  const label = String(self.renderInlineAsText(token.children ?? [], options, env) || address)
  return `<a href="${md.utils.escapeHtml(address)}">${md.utils.escapeHtml(label)}</a>`
}

/** The HTML of one message's content. */
export function renderMarkdown(content: string): string {
  return md.render(content)
}

const OUTSIDE_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:'])

/**
 * The one click handler of a message thread: a link with an outside scheme opens in a new window (in the
 * desktop shell, the system's handler through the link opener; the click stays the user's own gesture); every
 * other link is swallowed, so the app never navigates away from itself.
 */
export function handleMessageLinkClick(event: MouseEvent): void {
  const target = event.target
  if (!(target instanceof Element)) return
  const link = target.closest('a')
  if (!link) return
  // Only absolute addresses: a relative one would lead into the app's own origin.
  let scheme = ''
  try {
    scheme = new URL(link.getAttribute('href') ?? '').protocol
  } catch {
    // not an absolute address
  }
  if (!OUTSIDE_SCHEMES.has(scheme)) {
    event.preventDefault()
    return
  }
  link.target = '_blank'
  link.rel = 'noopener noreferrer'
}
