// Where the keyboard focus goes when the page in front changes under it: a control the user was on that vanished
// with its page (a search result, a form's button, the sign-in form) leaves the focus on the document's body, from
// where the next Tab would start at the top of the window. The focus then goes to the new page's heading, or to its
// panel while the page has not drawn one yet.

/** How long a panel waits for its page's heading before it keeps the focus itself. */
const HEADING_WAIT_MS = 3_000

/** Whether the focus is lost: on the body, on nothing, or on an element that is gone, hidden or inert. */
export function focusLost(): boolean {
  const element = document.activeElement
  if (!element || element === document.body || !element.isConnected) return true
  return element.closest('[inert], [hidden]') !== null
}

function focusHeading(panel: HTMLElement): boolean {
  const heading = panel.querySelector<HTMLElement>('h1')
  if (!heading) return false
  if (!heading.hasAttribute('tabindex')) heading.tabIndex = -1
  heading.focus({ preventScroll: true })
  return true
}

/**
 * Puts the focus on the page in `panel` when it is lost: on the page's first heading, or on the panel and then on
 * the heading when the page draws it soon after (unless the user has moved on meanwhile).
 */
export function rescueFocus(panel: HTMLElement | null): void {
  if (!panel || !focusLost()) return
  if (focusHeading(panel)) return
  panel.focus({ preventScroll: true })
  const watcher = new MutationObserver(() => {
    if (document.activeElement !== panel) return stop()
    if (focusHeading(panel)) stop()
  })
  const timer = setTimeout(() => stop(), HEADING_WAIT_MS)
  function stop(): void {
    watcher.disconnect()
    clearTimeout(timer)
  }
  watcher.observe(panel, { childList: true, subtree: true })
}
