// Where the keyboard focus goes when the page in front changes under it: a control the user was on that vanished
// with its page (a search result, a form's button, the sign-in form) leaves the focus on the document's body, from
// where the next Tab would start at the top of the window. The focus then goes to the new page's heading, or to its
// panel while the page has not drawn one yet.

/** Whether the focus is lost: on the body, on nothing, or on an element that is gone, hidden or inert. */
export function focusLost(): boolean {
  const element = document.activeElement
  if (!element || element === document.body || !element.isConnected) return true
  return element.closest('[inert], [hidden]') !== null
}

/** Puts the focus on the page in `panel` when it is lost: on the page's first heading, else on the panel. */
export function rescueFocus(panel: HTMLElement | null): void {
  if (!panel || !focusLost()) return
  const heading = panel.querySelector<HTMLElement>('h1')
  if (heading && !heading.hasAttribute('tabindex')) heading.tabIndex = -1
  ;(heading ?? panel).focus({ preventScroll: true })
}
