import { afterEach, describe, expect, it, vi } from 'vitest'
import { hideStartupScreen, showBootFailure, STARTUP_FADE_MS } from '@/shell/boot'

function mountStartupScreen(): void {
  document.body.innerHTML = `
    <div id="startup-screen"><p class="startup-description">Starter programmet …</p></div>
    <div id="app"></div>`
  document.body.style.overflow = 'hidden'
}

describe('start-up screen', () => {
  afterEach(() => {
    vi.useRealTimers()
    vi.restoreAllMocks()
  })

  it('fades, then is removed and the body may scroll again', () => {
    vi.useFakeTimers()
    mountStartupScreen()
    hideStartupScreen()
    const screen = document.getElementById('startup-screen')
    expect(screen?.classList.contains('is-hidden')).toBe(true)
    vi.advanceTimersByTime(STARTUP_FADE_MS - 1)
    expect(document.getElementById('startup-screen')).not.toBeNull()
    vi.advanceTimersByTime(1)
    expect(document.getElementById('startup-screen')).toBeNull()
    expect(document.body.style.overflow).toBe('')
  })

  it('without the screen only clears the inline overflow', () => {
    document.body.innerHTML = '<div id="app"></div>'
    document.body.style.overflow = 'hidden'
    hideStartupScreen()
    expect(document.body.style.overflow).toBe('')
  })

  it('a failed boot keeps the screen up with the failure text', () => {
    mountStartupScreen()
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    showBootFailure(new Error('chunk missing'))
    expect(document.querySelector('.startup-description')?.textContent).toBe('Programmet kunne ikke startes.')
    expect(document.getElementById('startup-screen')?.classList.contains('has-error')).toBe(true)
    expect(log).toHaveBeenCalledWith('[App] Kunne ikke starte programmet:', expect.any(Error))
  })
})

describe('app-wide error handler', () => {
  it('logs a failure that escapes a page with the route it happened on', async () => {
    const { createApp, defineComponent, h, nextTick } = await import('vue')
    const { createMemoryHistory, createRouter, RouterView } = await import('vue-router')
    const { installErrorHandler } = await import('@/shell/errorHandler')
    const failure = new Error('uventet')
    const Page = defineComponent({
      setup: () => () =>
        h('button', {
          onClick: () => {
            throw failure
          },
        }),
    })
    const router = createRouter({
      history: createMemoryHistory(),
      routes: [{ path: '/sok/skip/:shipid', name: 'ship', component: Page }],
    })
    document.body.innerHTML = '<div id="app"></div>'
    const app = createApp({ render: () => h(RouterView) })
    app.use(router)
    installErrorHandler(app, router)
    await router.push('/sok/skip/12')
    app.mount('#app')
    await nextTick()
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    document.querySelector('button')!.click()
    expect(log).toHaveBeenCalledTimes(1)
    expect(log.mock.calls[0][0]).toMatch(/^\[App\] Uhåndtert feil på «ship» \(.+\):$/)
    expect(log.mock.calls[0][1]).toBe(failure)
    app.unmount()
  })
})
