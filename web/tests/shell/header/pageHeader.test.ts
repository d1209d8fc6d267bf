import { describe, expect, it } from 'vitest'
import { h } from 'vue'
import { mount } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import PageHeader from '@/shell/header/PageHeader.vue'
import { WORKSPACE_TAB_KEY, type WorkspaceTabContext } from '@/shell/workspace/context'

const router = createRouter({
  history: createMemoryHistory(),
  routes: [{ path: '/:any(.*)*', component: { render: () => h('div') } }],
})

function render(props: { title: string } & Record<string, unknown>, tab?: Partial<WorkspaceTabContext>) {
  return mount(PageHeader, {
    props,
    global: { plugins: [router], provide: tab ? { [WORKSPACE_TAB_KEY as symbol]: tab } : {} },
  })
}

describe('page header', () => {
  it.each([
    [{ title: 'Skjema' }, ['Hjem', 'Skjema'], '/'],
    [
      { title: 'HR', breadcrumbs: [{ label: 'Dokumenter', to: '/dokumenter' }] },
      ['Hjem', 'Dokumenter', 'HR'],
      '/dokumenter',
    ],
    [
      { title: 'HR', breadcrumbs: [{ label: 'Dokumenter', to: '/dokumenter' }], backTo: '/support' },
      ['Hjem', 'Dokumenter', 'HR'],
      '/support',
    ],
  ])('%j shows the trail %j and goes back to %s', (props, trail, back) => {
    const header = render(props)
    expect(header.findAll('nav li').map((li) => li.text().replace(/\s*\/$/, ''))).toEqual(trail)
    expect(header.find('nav li[aria-current="page"]').text()).toBe(props.title)
    expect(header.find('.page-header-back').attributes('href')).toBe(back)
  })

  it('without navigation keeps logo, eyebrow and title; an empty eyebrow is not shown', () => {
    const hidden = render({ title: 'X', showNavigation: false })
    expect(hidden.find('.page-header-nav').exists()).toBe(false)
    expect(hidden.find('.page-header-eyebrow').text()).toBe('ZELMO Intern')
    expect(render({ title: 'X', eyebrow: '' }).find('.page-header-eyebrow').exists()).toBe(false)
  })

  it('names its tab, keeps the name on a blank title and follows a later one', async () => {
    const titles: string[] = []
    const header = render({ title: 'Pumpe lekker', eyebrow: 'T-1042' }, { setTitle: (t) => titles.push(t) })
    await header.setProps({ title: '  ' })
    await header.setProps({ title: 'Pumpe tett' })
    expect(titles).toEqual(['T-1042 · Pumpe lekker', 'T-1042 · Pumpe tett'])
  })
})
