// The desktop window's services: state, buttons, and the resize and close-requested events.
// Outside the desktop window (serve mode in a browser) there is no window to steer: callers check
// isDesktopShell() first.
import { invoke, isDesktopShell, listen } from './seam'

export { isDesktopShell }

export const WINDOW_LABEL = 'main'
export const RESIZE_EVENT = 'vendra://resize'
export const CLOSE_REQUESTED_EVENT = 'vendra://close-requested'

const target = { label: WINDOW_LABEL }

export function isWindowMaximized(): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_maximized', target)
}

export function minimizeWindow(): Promise<void> {
  return invoke<void>('plugin:window|minimize', target)
}

export function toggleMaximizeWindow(): Promise<void> {
  return invoke<void>('plugin:window|toggle_maximize', target)
}

/** A close request: the shell hands it to the close-requested listener first, when the page has one. */
export function closeWindow(): Promise<void> {
  return invoke<void>('plugin:window|close', target)
}

/** Closes the window for good, past any close-requested listener. */
export function destroyWindow(): Promise<void> {
  return invoke<void>('plugin:window|destroy', target)
}

/**
 * Subscribes to a window event. The shell is told of the listener ("plugin:event|listen"), which for the
 * close-requested event means: hold close requests back and send them here. Resolves to the undo function.
 */
export async function listenWindowEvent<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const stopLocal = listen<T>(event, handler)
  let eventId: number
  try {
    eventId = await invoke<number>('plugin:event|listen', { event, target })
  } catch (error) {
    stopLocal()
    throw error
  }
  return () => {
    stopLocal()
    void invoke('plugin:event|unlisten', { event, eventId, target }).catch((e) =>
      console.error('[Vindu] Avmelding feilet:', e),
    )
  }
}

/**
 * Runs `decide` on every close request; when it answers false the request is cancelled, otherwise the window is
 * closed (the shell never closes on its own while a page holds this subscription).
 */
export function onCloseRequested(decide: () => boolean | Promise<boolean>): Promise<() => void> {
  return listenWindowEvent<unknown>(CLOSE_REQUESTED_EVENT, () => {
    void (async () => {
      if (await decide()) await destroyWindow()
    })().catch((error) => console.error('[Vindu] Lukking feilet:', error))
  })
}
