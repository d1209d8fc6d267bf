import { beforeEach, describe, expect, it, vi } from 'vitest'
import { askQuestion } from '@/host/dialog'
import { closeWindow, isWindowMaximized, minimizeWindow, onCloseRequested, toggleMaximizeWindow } from '@/host/window'
import { waitFor } from '../support/testTime'

// The names and argument shapes below are the contract with the desktop shell's window and dialog services.
const seam = vi.hoisted(() => ({
  desktop: true,
  calls: [] as [string, unknown][],
  handlers: new Map<string, (payload: unknown) => void>(),
  answer: (_cmd: string): unknown => null,
}))
vi.mock('@/host/seam', () => ({
  isDesktopShell: () => seam.desktop,
  invoke: async (cmd: string, args: unknown = {}) => {
    seam.calls.push([cmd, args])
    return seam.answer(cmd)
  },
  listen: (event: string, handler: (payload: unknown) => void) => {
    seam.handlers.set(event, handler)
    return () => seam.handlers.delete(event)
  },
}))

const question = {
  title: 'Ulagrede endringer',
  message: 'M',
  kind: 'warning',
  okLabel: 'Forkast',
  cancelLabel: 'Behold',
} as const

beforeEach(() => {
  seam.desktop = true
  seam.calls = []
  seam.handlers.clear()
  seam.answer = () => null
})

describe('window and dialog services', () => {
  it('send the window operations for the main window', async () => {
    seam.answer = (cmd) => cmd === 'plugin:window|is_maximized'
    expect(await isWindowMaximized()).toBe(true)
    await minimizeWindow()
    await toggleMaximizeWindow()
    await closeWindow()
    expect(seam.calls).toEqual([
      ['plugin:window|is_maximized', { label: 'main' }],
      ['plugin:window|minimize', { label: 'main' }],
      ['plugin:window|toggle_maximize', { label: 'main' }],
      ['plugin:window|close', { label: 'main' }],
    ])
  })

  it.each([
    [true, ['plugin:event|listen', 'plugin:window|destroy']],
    [false, ['plugin:event|listen']],
  ])('a close request the page answers with %s', async (pass, sent) => {
    seam.answer = (cmd: string) => (cmd === 'plugin:event|listen' ? 7 : null)
    const stop = await onCloseRequested(() => pass)
    seam.handlers.get('vendra://close-requested')!({})
    await waitFor(() => expect(seam.calls.map(([cmd]) => cmd)).toEqual(sent))
    expect(seam.calls[0]![1]).toEqual({ event: 'vendra://close-requested', target: { label: 'main' } })
    stop()
    expect(seam.handlers.has('vendra://close-requested')).toBe(false)
    expect(seam.calls.at(-1)![0]).toBe('plugin:event|unlisten')
    // The shell knows the listener by the id its listen call answered.
    expect(seam.calls.at(-1)![1]).toMatchObject({ event: 'vendra://close-requested', eventId: 7 })
  })

  it.each([
    ['Forkast', true],
    ['Behold', false],
  ])('the message dialog answering %s confirms %s', async (label, confirmed) => {
    seam.answer = () => label
    expect(await askQuestion(question)).toBe(confirmed)
    expect(seam.calls).toEqual([['plugin:dialog|message', { ...question }]])
  })

  it('outside the desktop window the browser confirmation box asks', async () => {
    seam.desktop = false
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true)
    expect(await askQuestion(question)).toBe(true)
    expect(confirm).toHaveBeenCalledWith('M')
    expect(seam.calls).toEqual([])
  })
})
