// The keyboard side of a modal overlay. While it covers the window, everything else in the document is inert (out of
// reach of the pointer, the keyboard and screen readers), the focus moves into it and Tab cycles inside it; when it
// closes (or its component goes away while open), the focus goes back to the element that had it when the overlay
// opened (the picture that was clicked). Given `close`, Escape closes it while it covers the window.
//
//   const focus = useModalFocus(root, { open: () => open.value, covering: () => open.value && active.value, close })
//   <div ref="root" @keydown="focus.onKeydown">…</div>
import { nextTick, onScopeDispose, toValue, watch, type MaybeRefOrGetter, type Ref } from 'vue'

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])'

/** Makes every element of the document outside `keep` inert; the returned function undoes exactly that. */
export function makeOthersInert(keep: Element): () => void {
  const changed: Element[] = []
  for (let node: Element | null = keep; node && node !== document.body; node = node.parentElement) {
    for (const sibling of Array.from(node.parentElement?.children ?? [])) {
      if (sibling === node || sibling.hasAttribute('inert')) continue
      if (sibling.tagName === 'SCRIPT' || sibling.tagName === 'STYLE') continue
      sibling.toggleAttribute('inert', true)
      changed.push(sibling)
    }
  }
  return () => {
    for (const element of changed) element.removeAttribute('inert')
  }
}

export interface ModalFocusOptions {
  /** True while the overlay is open (in front or not): the opener is remembered when it turns true. */
  open: MaybeRefOrGetter<boolean>
  /** True while the overlay covers the window: the rest is inert and the focus is held inside. */
  covering: MaybeRefOrGetter<boolean>
  /** Closes the overlay: called on Escape while it covers the window. */
  close?: () => void
}

export function useModalFocus(root: Ref<HTMLElement | null>, options: ModalFocusOptions) {
  let opener: HTMLElement | null = null
  let release: (() => void) | null = null

  const focusables = () => Array.from(root.value?.querySelectorAll<HTMLElement>(FOCUSABLE) ?? [])

  function letGo() {
    release?.()
    release = null
    if (options.close) window.removeEventListener('keydown', onEscape, true)
  }

  // Heard before any handler of the page behind, so that no element there that keeps its keys to itself can hold
  // Escape back.
  function onEscape(event: KeyboardEvent) {
    if (event.key !== 'Escape' || !options.close) return
    event.preventDefault()
    event.stopPropagation()
    options.close()
  }

  watch(
    () => toValue(options.open),
    (open) => {
      if (open) opener = document.activeElement instanceof HTMLElement ? document.activeElement : null
    },
    { immediate: true },
  )
  watch(
    () => toValue(options.covering) && root.value !== null,
    async (covering) => {
      letGo()
      if (covering && root.value) {
        release = makeOthersInert(root.value)
        if (options.close) window.addEventListener('keydown', onEscape, true)
        if (!root.value.contains(document.activeElement)) (focusables()[0] ?? root.value).focus()
        return
      }
      if (toValue(options.open)) return
      // Closed: back to the opener once the page has settled (its tab may still be on its way to the front).
      const back = opener
      opener = null
      await nextTick()
      if (back?.isConnected) back.focus()
    },
    { flush: 'post' },
  )
  // Gone while open (an overlay shown by its component's v-if): the focus goes back all the same.
  onScopeDispose(() => {
    letGo()
    if (opener?.isConnected) opener.focus()
  })

  /** Keeps Tab and Shift+Tab inside the overlay: past the last element to the first, and back. */
  function onKeydown(event: KeyboardEvent) {
    if (event.key !== 'Tab') return
    const all = focusables()
    if (all.length === 0) return event.preventDefault()
    const first = all[0]!
    const last = all[all.length - 1]!
    const at = document.activeElement
    if (event.shiftKey && (at === first || !root.value?.contains(at))) {
      event.preventDefault()
      last.focus()
    } else if (!event.shiftKey && (at === last || !root.value?.contains(at))) {
      event.preventDefault()
      first.focus()
    }
  }

  return { onKeydown }
}
