import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import {
  filterConversations,
  formatConversationAge,
  formatMessageTime,
  sourceBadgeLetter,
} from '@/features/assistant/chatFormat'
import MarkdownIt from 'markdown-it'
import {
  handleMessageLinkClick,
  markdownAsText,
  renderMarkdown,
  renderMarkdownBlocks,
  showMarkdownBlocks,
  type ShownBlocks,
} from '@/features/assistant/markdown'
import ZelmoAIView from '@/features/assistant/ZelmoAIView.vue'
import type { AiConversationSummary } from '@/features/assistant/aiClient'
import { fedStream, line } from './streams'
import { fakeService, type Call } from '../support/fakeService'

describe('formats', () => {
  const now = new Date(2026, 2, 20, 12, 0, 0)
  const ago = (minutes: number) => new Date(now.getTime() - minutes * 60_000)

  it.each([
    [0, 'Nå'],
    [0.99, 'Nå'],
    [-5, 'Nå'],
    [1, '1 min'],
    [59, '59 min'],
    [61, '1 t'],
    [23 * 60 + 59, '23 t'],
    [24 * 60, 'I går'],
    [47 * 60 + 59, 'I går'],
    [48 * 60, '2 dager'],
    [6 * 24 * 60 + 1439, '6 dager'],
  ])('an entry updated %s minutes ago reads "%s"', (minutes, text) => {
    expect(formatConversationAge(ago(minutes), now)).toBe(text)
  })

  it('a week or more shows day and month', () => {
    // The locale's own form of day and month, day first (its data may drop a leading zero).
    expect(formatConversationAge(new Date(2026, 2, 13, 12, 0), now)).toMatch(/^13\.0?3\.$/)
    expect(formatConversationAge(new Date(2025, 2, 5, 9, 0), now)).toMatch(/^0?5\.0?3\.$/)
  })

  it('message times are two-digit hours and minutes on the 24-hour clock', () => {
    expect(formatMessageTime(new Date(2026, 0, 2, 9, 7))).toBe('09:07')
    expect(formatMessageTime(new Date(2020, 5, 6, 23, 59))).toBe('23:59')
  })

  it.each([
    ['ticket', 'T'],
    ['manual', 'M'],
    ['document', 'D'],
    ['Ticket', 'D'],
    [undefined, 'D'],
  ])('source type %s has the badge %s', (type, letter) => {
    expect(sourceBadgeLetter(type)).toBe(letter)
  })

  it('the history search ignores case but does not fold letters', () => {
    const entry = (id: string, title: string, preview = ''): AiConversationSummary => ({
      id,
      title,
      preview,
      updatedAt: now,
    })
    const list = [entry('1', 'Feil på vinsj'), entry('2', 'Ventil', 'FEILMELDING 12'), entry('3', 'Hjelp med løft')]
    const ids = (query: string) => filterConversations(list, query).map((c) => c.id)
    expect(ids('feil')).toEqual(['1', '2'])
    expect(ids('  VINSJ ')).toEqual(['1'])
    expect(ids('o')).toEqual([])
    expect(ids('ø')).toEqual(['3'])
    expect(ids('   ')).toEqual(['1', '2', '3'])
  })
})

describe('an earlier conversation’s preview', () => {
  it.each([
    ['emphasis and code', '**Kort svar:** sjekk `P0.12` og *sikringen*', 'Kort svar: sjekk P0.12 og sikringen'],
    [
      'a list and a heading cut to one line',
      '## Tiltak\n\n- Bytt filter\n- Test **pumpen**',
      'Tiltak Bytt filter Test pumpen',
    ],
    [
      'a link and a picture by their texts',
      'Se [manualen](https://host.example/m) og ![kartet](x.png)',
      'Se manualen og kartet',
    ],
    ['marks cut off at the end of the preview', 'Start **pumpen', 'Start **pumpen'],
    ['nothing', '', ''],
  ])('%s reads as the rendered answer does', (_name, preview, text) => {
    expect(markdownAsText(preview)).toBe(text)
  })
})

describe('renderMarkdown', () => {
  /** Every element, attribute and address of the rendered HTML. */
  function inspect(markdown: string) {
    const root = document.createElement('div')
    root.innerHTML = renderMarkdown(markdown)
    const elements = [...root.querySelectorAll('*')]
    return {
      root,
      tags: elements.map((e) => e.tagName.toLowerCase()),
      attributes: elements.flatMap((e) => [...e.attributes].map((a) => `${a.name}=${a.value}`)),
      hrefs: elements.filter((e) => e.hasAttribute('href')).map((e) => e.getAttribute('href')!),
    }
  }

  it.each([
    ['a script tag', '<script>alert(1)</script>'],
    ['an image with an event handler', '<img src=x onerror="alert(1)">'],
    ['a link to javascript: in mixed case', '[a](JaVaScRiPt:alert(1))'],
    ['a javascript: link with entities', '[a](javascript&#58;alert(1))'],
    ['a javascript: link with a tab', '[a](java\tscript:alert(1))'],
    ['an autolink to javascript:', '<javascript:alert(1)>'],
    ['a vbscript: link', '[a](vbscript:msgbox)'],
    ['a file: link', '[a](file:///etc/passwd)'],
    ['a data: HTML link', '[a](data:text/html,<script>alert(1)</script>)'],
    ['an image with a data: HTML source', '![x](data:text/html;base64,PHNjcmlwdD4=)'],
    ['a reference link to javascript:', '[a][r]\n\n[r]: javascript:alert(1)'],
  ])('%s gives no script, event attribute or such address', (_name, markdown) => {
    const { tags, attributes, hrefs } = inspect(markdown)
    expect(tags).not.toContain('script')
    expect(tags).not.toContain('img')
    expect(attributes.filter((a) => /^on/i.test(a))).toEqual([])
    expect(hrefs.filter((h) => /^\s*(javascript|vbscript|file|data):/i.test(h))).toEqual([])
  })

  it('an image becomes a link to its address labelled by its alt text, and loads nothing', () => {
    const { tags, root } = inspect('Se ![kart over & "havn"](https://host.example/?q=hemmelig+samtale) her')
    expect(tags).toEqual(['p', 'a'])
    const link = root.querySelector('a')!
    expect(link.getAttribute('href')).toBe('https://host.example/?q=hemmelig+samtale')
    expect(link.textContent).toBe('kart over & "havn"')
    expect(inspect('![](https://host.example/p.png)').root.querySelector('a')!.textContent).toBe(
      'https://host.example/p.png',
    )
  })

  it('HTML typed by the user shows as text; Markdown, line breaks and bare addresses render', () => {
    const { root, tags } = inspect('<b>fet</b> og **sterk**\nny linje https://zelmo.no "sitat" -- tekst')
    expect(root.textContent).toContain('<b>fet</b>')
    expect(tags).toEqual(['p', 'strong', 'br', 'a'])
    expect(root.querySelector('a')!.getAttribute('href')).toBe('https://zelmo.no')
    expect(root.textContent).toContain('"sitat" -- tekst')
  })
})

describe('rendering block by block', () => {
  const samples = [
    '# Tittel\n\nAvsnitt med **fet** tekst\nog linjeskift.\n\n---\n\n> sitat\n> - punkt',
    '1. en\n2. to\n   - under\n\n   fortsatt\n3. tre\n\nEtter listen',
    '```sh\nls -l\n\necho ferdig\n```\n\n    innrykket kode\n\n| a | b |\n|---|---|\n| 1 | 2 |',
    '[lenke][r] og <b>tekst</b>\n\n[r]: https://zelmo.no\n\nOverskrift\n===\n\nlat\nfortsettelse',
  ]

  it.each(samples)("the blocks joined are exactly markdown-it's whole output (%#)", (markdown) => {
    const plain = new MarkdownIt('default', { html: false, breaks: true, linkify: true, typographer: false })
    expect(renderMarkdownBlocks(markdown).join('')).toBe(plain.render(markdown))
  })

  it('a growing answer shows each stage exactly, and keeps the nodes of the blocks that stayed the same', () => {
    const element = document.createElement('div')
    const shown: ShownBlocks = { html: [], nodes: [] }
    const full = samples.join('\n\n')
    let first: Node | null = null
    for (let end = 1; end <= full.length; end += 7) {
      const content = full.slice(0, end)
      showMarkdownBlocks(element, shown, renderMarkdownBlocks(content))
      expect(element.innerHTML).toBe(renderMarkdown(content))
      // The heading, once complete, is never made again while the rest grows.
      if (end > 12) first ??= element.firstChild
      if (first) expect(element.firstChild).toBe(first)
    }
    // A change early on (a reference defined later turns earlier text into a link) rebuilds from there.
    const early = '[r] står først\n\nså mer\n\nog mer'
    showMarkdownBlocks(element, shown, renderMarkdownBlocks(early))
    showMarkdownBlocks(element, shown, renderMarkdownBlocks(early + '\n\n[r]: https://zelmo.no'))
    expect(element.innerHTML).toBe(renderMarkdown(early + '\n\n[r]: https://zelmo.no'))
    expect(element.querySelector('a')!.getAttribute('href')).toBe('https://zelmo.no')
    expect(element.children).toHaveLength(3)
    showMarkdownBlocks(element, shown, [])
    expect(element.innerHTML).toBe('')
  })
})

describe('link clicks in the thread', () => {
  it.each([
    ['https://zelmo.no/manual', true],
    ['http://127.0.0.1:9/x', true],
    ['mailto:service@zelmo.no', true],
    ['tel:+4712345678', true],
    ['/tools/', false],
    ['#/admin', false],
    ['ftp://zelmo.no/f', false],
    ['data:image/png;base64,AAAA', false],
  ])('%s', (href, opened) => {
    const root = document.createElement('div')
    document.body.append(root)
    root.innerHTML = `<p><a href="${href}"><strong>lenke</strong></a></p>`
    root.addEventListener('click', handleMessageLinkClick)
    let prevented: boolean | null = null
    const record = (e: Event) => {
      prevented = e.defaultPrevented
      e.preventDefault() // the test document does not navigate
    }
    document.addEventListener('click', record)
    root.querySelector('strong')!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }))
    document.removeEventListener('click', record)
    const link = root.querySelector('a')!
    expect(prevented).toBe(!opened)
    expect([link.target, link.rel]).toEqual(opened ? ['_blank', 'noopener noreferrer'] : ['', ''])
    root.remove()
  })
})

describe('ZelmoAIView', () => {
  let feed = fedStream()
  let calls: Call[] = []
  const chatBodies = () => calls.filter((c) => c.url.endsWith('/ai/chat')).map((c) => c.body)
  const entries = [
    { id: 1, title: 'Feil på vinsj', preview: '', updated_at: new Date().toISOString() },
    { id: 2, title: 'Ventil', preview: 'Lekker olje', updated_at: new Date().toISOString() },
  ]

  beforeEach(() => {
    feed = fedStream()
    calls = fakeService(({ url }) =>
      url.endsWith('/ai/chat')
        ? new Response(feed.stream)
        : new Response(JSON.stringify({ success: true, data: entries })),
    )
    Element.prototype.scrollTo = () => {}
  })
  afterEach(() => {
    vi.unstubAllGlobals()
    vi.restoreAllMocks()
  })

  it('Enter sends, Shift+Enter does not; the waiting row gives way to the answer; the count stays full', async () => {
    const view = mount(ZelmoAIView, { attachTo: document.body })
    await flushPromises()
    expect(view.find('.ai-history-count').text()).toBe('2')
    expect(view.findAll('.ai-history-entry')).toHaveLength(2)
    expect(view.findAll('.ai-history-preview').map((p) => p.text())).toEqual(['Ingen forhåndsvisning', 'Lekker olje'])
    await view.find('input[type="search"]').setValue('VENTIL')
    expect(view.findAll('.ai-history-entry')).toHaveLength(1)
    expect(view.find('.ai-history-count').text()).toBe('2')
    await view.find('input[type="search"]').setValue('ø')
    expect(view.find('.ai-history-body').text()).toBe('Ingen samtaler funnet.')

    const box = view.find('textarea')
    await box.setValue('   ')
    await box.trigger('keydown', { key: 'Enter' })
    expect(chatBodies()).toEqual([])
    await box.setValue('Linje 1')
    await box.trigger('keydown', { key: 'Enter', shiftKey: true })
    expect(chatBodies()).toEqual([])
    await box.setValue('<b>Hvorfor?</b>')
    await box.trigger('keydown', { key: 'Enter', ctrlKey: true })
    await flushPromises()
    expect(chatBodies()).toEqual([{ message: '<b>Hvorfor?</b>', conversation_id: null }])
    expect(view.find('.ai-waiting').text()).toContain('Behandler forespørselen…')
    expect(view.find('.ai-send').text()).toBe('Sender…')
    expect(box.element.disabled).toBe(true)
    expect(view.findAll('.ai-history-entry').every((b) => b.element.hasAttribute('disabled'))).toBe(true)
    // The user's HTML is text; the empty answer slot is not shown.
    expect(view.findAll('.chat-row')).toHaveLength(3)
    expect(view.findAll('.from-user .chat-content')[0].text()).toBe('<b>Hvorfor?</b>')

    feed.push(line({ type: 'start', conversation_id: 2 }) + line({ type: 'delta', delta: '**Sjekk**' }))
    await flushPromises()
    expect(view.find('.ai-waiting').exists()).toBe(false)
    expect(view.findAll('.from-assistant .chat-content').at(-1)!.html()).toContain('<strong>Sjekk</strong>')
    feed.push(
      line({
        type: 'done',
        conversation_id: 2,
        message: { id: 5, content: 'Svar', sources: [{ id: 1, type: 'ticket', title: 'Sak 12', detail: 'MS Test' }] },
      }),
    )
    feed.close()
    await flushPromises()
    expect(view.find('.chat-source-badge').text()).toBe('T')
    expect(view.find('.chat-source-detail').text()).toBe('MS Test')
    await view.find('input[type="search"]').setValue('')
    expect(view.find('.ai-history-entry.active').text()).toContain('Ventil')
    expect(box.element.disabled).toBe(false)

    await view.find('.ai-new').trigger('click')
    expect(view.find('.ai-history-entry.active').exists()).toBe(false)
    view.unmount()
  })
})
