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

/**
 * The HTML of one message's content, one string per top-level block (paragraph, heading, list, code, …); joined
 * they are markdown-it's whole output.
 */
export function renderMarkdownBlocks(content: string): string[] {
  const env = {}
  const tokens = md.parse(content, env)
  const blocks: string[] = []
  let start = 0
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i]
    // A top-level block ends with its closing token, or is a single token (code, rule).
    if (token.level !== 0 || token.nesting === 1) continue
    blocks.push(md.renderer.render(tokens.slice(start, i + 1), md.options, env))
    start = i + 1
  }
  return blocks
}

/**
 * The text a reader of the rendered Markdown sees, on one line: marks (emphasis, code ticks, link brackets) gone,
 * a picture by its alt text. For the one-line previews of earlier conversations, which are cut from an answer.
 */
export function markdownAsText(content: string): string {
  const env = {}
  const words: string[] = []
  const collect = (tokens: readonly { type: string; content: string; children: unknown }[]) => {
    for (const token of tokens) {
      if (token.type === 'text' || token.type === 'code_inline') words.push(token.content)
      else if (token.type === 'softbreak' || token.type === 'hardbreak') words.push(' ')
      else if (token.type === 'image') collect((token.children as typeof tokens | null) ?? [])
    }
  }
  for (const token of md.parse(content, env)) {
    if (token.type === 'inline') collect(token.children ?? [])
    else if (token.type === 'code_block' || token.type === 'fence') words.push(token.content)
    if (token.nesting === -1 || token.type === 'code_block' || token.type === 'fence') words.push(' ')
  }
  return words.join('').replace(/\s+/g, ' ').trim()
}

/** The HTML of one message's content. */
export function renderMarkdown(content: string): string {
  return renderMarkdownBlocks(content).join('')
}

/** What an element shows of its rendered blocks: each block's HTML and the nodes made from it. */
export interface ShownBlocks {
  html: string[]
  nodes: ChildNode[][]
}

/**
 * Brings an element's content to the given blocks, keeping the nodes of the leading blocks that did not change:
 * an answer that grows at its end re-parses and lays out only its last block, not the whole answer.
 */
export function showMarkdownBlocks(element: HTMLElement, shown: ShownBlocks, blocks: string[]): void {
  let same = 0
  while (same < shown.html.length && same < blocks.length && shown.html[same] === blocks[same]) same++
  for (const nodes of shown.nodes.splice(same)) for (const node of nodes) node.remove()
  shown.html.length = same
  if (same === blocks.length) return
  const added = document.createDocumentFragment()
  for (const html of blocks.slice(same)) {
    const template = document.createElement('template')
    template.innerHTML = html
    shown.html.push(html)
    shown.nodes.push([...template.content.childNodes])
    added.append(template.content)
  }
  element.append(added)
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
