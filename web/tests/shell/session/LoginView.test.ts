import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import LoginView from '@/shell/session/LoginView.vue'

const Page = { template: '<div />' }

async function signInFrom(query: string): Promise<string> {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/', name: 'dashboard', component: Page },
      { path: '/login', name: 'login', component: LoginView },
      { path: '/profil', name: 'profile', component: Page },
      { path: '/:rest(.*)*', name: 'other', component: Page },
    ],
  })
  await router.push(`/login${query}`)
  const wrapper = mount(LoginView, { global: { plugins: [createPinia(), router] } })
  await flushPromises()
  await wrapper.find('input[name="username"]').setValue(' ola@zelmo.no ')
  await wrapper.find('input[name="password"]').setValue(' passord ')
  await wrapper.find('form').trigger('submit')
  await flushPromises()
  return router.currentRoute.value.fullPath
}

beforeEach(() => {
  setActivePinia(createPinia())
  localStorage.clear()
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response('{"token":"h.p.s"}')),
  )
})
afterEach(() => vi.unstubAllGlobals())

describe('sign-in page', () => {
  it.each([
    ['?redirect=%2Fsok%2Fskip%2F12%3Ftab%3Da', '/sok/skip/12?tab=a'],
    ['', '/'],
    ['?redirect=https%3A%2F%2Fevil.example%2F', '/'],
    ['?redirect=%2F%2Fevil.example', '/'],
    ['?redirect=%2Fa&redirect=%2Fb', '/'],
    ['?redirect=', '/'],
  ])('after sign-in %j leads to %j', async (query, target) => {
    expect(await signInFrom(query)).toBe(target)
  })

  it('sends the e-mail trimmed and the password as typed', async () => {
    await signInFrom('')
    const init = vi.mocked(fetch).mock.calls[0][1] as RequestInit
    expect(JSON.parse(String(init.body))).toEqual({ email: 'ola@zelmo.no', password: ' passord ' })
  })

  it('focuses the e-mail field on load, and the password field with its text selected after a refusal', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response('{"message":"Feil e-post eller passord."}', { status: 401 })),
    )
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/login', component: LoginView }] })
    await router.push('/login')
    const wrapper = mount(LoginView, { global: { plugins: [createPinia(), router] }, attachTo: document.body })
    await flushPromises()
    expect(document.activeElement).toBe(wrapper.find('input[name="username"]').element)
    await wrapper.find('input[name="username"]').setValue('ola@zelmo.no')
    await wrapper.find('input[name="password"]').setValue('galt')
    await wrapper.find('form').trigger('submit')
    await flushPromises()
    const password = wrapper.find<HTMLInputElement>('input[name="password"]').element
    expect(wrapper.find('[role="alert"]').text()).toBe('Feil e-post eller passord.')
    expect(document.activeElement).toBe(password)
    expect([password.selectionStart, password.selectionEnd]).toEqual([0, 4])
    wrapper.unmount()
  })

  it('holds its waves still while keys are pressed, and lets them move a moment after the last one', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/login', component: LoginView }] })
    await router.push('/login')
    const wrapper = mount(LoginView, { global: { plugins: [createPinia(), router] } })
    const held = async () => {
      await flushPromises()
      return wrapper.find('.login-waves').classes('held')
    }
    expect(await held()).toBe(false)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }))
    vi.advanceTimersByTime(500)
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'b' }))
    vi.advanceTimersByTime(500)
    expect(await held()).toBe(true)
    vi.advanceTimersByTime(200)
    expect(await held()).toBe(false)
    wrapper.unmount()
    vi.useRealTimers()
  })
})
