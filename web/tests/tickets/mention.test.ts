import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import MentionInput from '@/features/tickets/MentionInput.vue'
import { insertMention, mentionCandidates, mentionContext } from '@/features/tickets/mention'
import type { TicketUser } from '@/features/tickets/ticketTypes'

const user = (id: number, fields: Partial<TicketUser>): TicketUser => ({ id, username: '', ...fields })
const kari = user(1, { username: 'kari.hansen', name: 'Kari Hansen' })
const oystein = user(2, { username: 'øystein.aas', name: 'Øystein Aas' })
const siri = user(3, { full_name: 'Siri Lunde' })
const nameless = user(4, { username: '', name: '', full_name: null })

describe('mention context', () => {
  it.each([
    ['after a letter (an e-mail address)', 'post@kari', null],
    ['at the start', '@ka', { start: 0, query: 'ka' }],
    ['after a space', 'Hei @kari h', { start: 4, query: 'kari h' }],
    ['after a new line', 'Hei\n@', { start: 4, query: '' }],
    ['after a tab', 'Hei\t@s', { start: 4, query: 's' }],
    ['60 characters', `@${'a'.repeat(60)}`, { start: 0, query: 'a'.repeat(60) }],
    ['a 61st character', `@${'a'.repeat(61)}`, null],
    ['a line break in the query', '@kari\nhansen', null],
    ['a second "@" right after the query', '@kari@', null],
    ['a second "@" after a space starts anew', '@kari @pe', { start: 6, query: 'pe' }],
  ])('%s', (_label, text, expected) => expect(mentionContext(text, text.length)).toEqual(expected))

  it('reads only the text before the caret', () => {
    expect(mentionContext('@ka og mer', 3)).toEqual({ start: 0, query: 'ka' })
  })
})

describe('mention candidates', () => {
  const many = Array.from({ length: 12 }, (_, n) => user(10 + n, { username: `bruker${n}` }))

  it('"@" alone offers the first 8 with a name, in the given order, never a nameless user', () => {
    expect(mentionCandidates('', [nameless, ...many]).map((u) => u.id)).toEqual(many.slice(0, 8).map((u) => u.id))
  })

  it.each([
    ['KARI', [1]],
    ['siri l', [3]],
    ['øy', [2]],
    ['ØYSTEIN', [2]],
    ['oy', []],
    ['a', [1, 2]],
  ])('"%s" finds %j (nb lower case, no folding)', (query, ids) => {
    expect(mentionCandidates(query, [kari, oystein, siri, nameless]).map((u) => u.id)).toEqual(ids)
  })
})

describe('inserting a mention', () => {
  it.each([
    ['caret at the end adds a space', 'Hei @ka', 7, kari, 'Hei @kari.hansen ', 17],
    ['before a comma adds none', 'Hei @ka, se her', 7, kari, 'Hei @kari.hansen, se her', 16],
    ['before a space adds none', 'Hei @ka og Per', 7, kari, 'Hei @kari.hansen og Per', 16],
    ['before a word adds a space', '@sixyz', 3, siri, '@Siri Lunde xyz', 12],
    ['no user name gives the full name', 'Til @si', 7, siri, 'Til @Siri Lunde ', 16],
    ['no full name gives the name', '@x', 2, user(9, { name: 'Per Olsen' }), '@Per Olsen ', 11],
  ])('%s', (_label, text, caret, who, expected, expectedCaret) => {
    const context = mentionContext(text, caret)!
    expect(insertMention(text, caret, context, who)).toEqual({ text: expected, caret: expectedCaret })
  })
})

describe('the mention input', () => {
  let wrapper: VueWrapper | null = null
  afterEach(() => {
    wrapper?.unmount()
    wrapper = null
  })

  function mountInput(users: TicketUser[], hostKeydown = vi.fn()) {
    const text = ref('')
    const order: string[] = []
    const host = defineComponent({
      setup: () => () =>
        h(MentionInput, {
          modelValue: text.value,
          'onUpdate:modelValue': (value: string) => (text.value = value),
          users,
          rows: 3,
          'aria-label': 'Skriv en oppdatering',
          'aria-controls': 'host-list',
          onKeydown: (event: KeyboardEvent) => {
            order.push(`host:${event.key}:${event.defaultPrevented}`)
            hostKeydown(event)
          },
        }),
    })
    wrapper = mount(host, { attachTo: document.body })
    const area = wrapper.get('textarea')
    const type = async (value: string) => {
      ;(area.element as HTMLTextAreaElement).value = value
      ;(area.element as HTMLTextAreaElement).setSelectionRange(value.length, value.length)
      await area.trigger('input')
    }
    return { text, area, type, order, wrapper }
  }

  it('goes down and up with wrap-around and inserts the active entry with Enter', async () => {
    const { text, area, type, order } = mountInput([kari, oystein, siri])
    await area.trigger('focus')
    await type('Hei @')
    expect(area.attributes('rows')).toBe('3')
    expect(area.attributes('aria-label')).toBe('Skriv en oppdatering')
    const listId = area.attributes('aria-controls')!
    expect(listId).not.toBe('host-list')
    expect(area.attributes('aria-activedescendant')).toBe(`${listId}-0`)
    await area.trigger('keydown', { key: 'ArrowUp' })
    expect(area.attributes('aria-activedescendant')).toBe(`${listId}-2`)
    await area.trigger('keydown', { key: 'ArrowDown' })
    await area.trigger('keydown', { key: 'ArrowDown' })
    expect(area.attributes('aria-activedescendant')).toBe(`${listId}-1`)
    // The host's listener ran first, before the component suppressed the key.
    expect(order[0]).toBe('host:ArrowUp:false')
    await area.trigger('keydown', { key: 'Enter', isComposing: true })
    expect(text.value).toBe('Hei @')
    await area.trigger('keydown', { key: 'Enter' })
    expect(text.value).toBe('Hei @øystein.aas ')
    await nextTick()
    expect((area.element as HTMLTextAreaElement).selectionStart).toBe(17)
    expect(document.activeElement).toBe(area.element)
    // The list stays closed until the caret is read again; the host's own aria-controls does not come back.
    expect(area.attributes('aria-controls')).toBeUndefined()
  })

  it('Escape hides the list without touching the text; the next input shows it again', async () => {
    const { text, area, type, wrapper } = mountInput([kari])
    await area.trigger('focus')
    await type('@k')
    expect(wrapper.find('[role="listbox"]').exists()).toBe(true)
    await area.trigger('keydown', { key: 'Escape' })
    expect([wrapper.find('[role="listbox"]').exists(), text.value]).toEqual([false, '@k'])
    await type('@ka')
    expect(wrapper.findAll('[role="option"]').map((o) => o.text())).toEqual(['Kari Hansen@kari.hansen'])
  })

  it('a press on an entry keeps the focus and a click inserts it; blur hides the list', async () => {
    const { text, area, type, wrapper } = mountInput([kari, siri])
    await area.trigger('focus')
    await type('@siri')
    const option = wrapper.get('[role="option"]')
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true })
    option.element.dispatchEvent(press)
    expect(press.defaultPrevented).toBe(true)
    await option.trigger('click')
    expect(text.value).toBe('@Siri Lunde ')
    await type('@Siri Lunde @')
    await area.trigger('blur')
    expect(wrapper.find('[role="listbox"]').exists()).toBe(false)
  })

  it.each([
    [[] as TicketUser[], 'Ingen personer tilgjengelig for tagging.'],
    [[kari], 'Ingen personer funnet.'],
  ])('with %j users and no match it says so, and Enter keeps its normal effect', async (users, message) => {
    const { area, type, wrapper } = mountInput(users)
    await area.trigger('focus')
    await type('@zz')
    expect(wrapper.get('[role="status"]').text()).toBe(message)
    const enter = new KeyboardEvent('keydown', { key: 'Enter', cancelable: true })
    area.element.dispatchEvent(enter)
    expect(enter.defaultPrevented).toBe(false)
  })
})
