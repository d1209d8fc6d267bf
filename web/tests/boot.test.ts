import { afterEach, describe, expect, it, vi } from 'vitest'
import { hideStartupScreen, showBootFailure, STARTUP_FADE_MS } from '@/shell/boot'

function mountStartupScreen(): void {
  document.body.innerHTML = `
    <div id="startup-screen"><p class="startup-description">Starter programmet …</p></div>
    <div id="app"></div>`
  document.body.style.overflow = 'hidden'
}

describe('start-up screen', () => {
  afterEach(() => vi.useRealTimers())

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
