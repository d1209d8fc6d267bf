// The keyboard side of a modal overlay. While it covers the window, everything else in the document is inert (out of
// reach of the pointer, the keyboard and screen readers), the focus moves into it and Tab cycles inside it; when it
// closes (or its component goes away while open), the focus goes back to the element that had it when the overlay
// opened (the picture that was clicked). Given `close`, Escape closes it while it covers the window.
//
//   const focus = useModalFocus(root, { open: () => open.value, covering: () => open.value && active.value, close })
//   <div ref="root" @keydown="focus.onKeydown">…</div>
import { nextTick, onScopeDispose, toValue, watch, type MaybeRefOrGetter, type Ref } from 'vue'

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), ' +
  'summary, [tabindex]:not([tabindex="-1"])'

/**
 * The elements inside `root` that Tab can reach, in document order: rendered, and not inside a closed disclosure
 * (whose content keeps its boxes but takes no focus).
 */
export function tabbableIn(root: Element): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) =>
      // A document without layout (a test's) has no visibility to ask: everything counts there.
      (element.checkVisibility?.({ visibilityProperty: true }) ?? true) &&
      !element.closest('details:not([open]) > :not(summary)'),
  )
}

/** How many open overlays hold each element inert; an element inert for a reason of its own is never counted. */
const inertHolds = new Map<Element, number>()

/**
 * Makes every element of the document outside `keep` inert; the returned function undoes exactly that. Holds are
 * counted, so that an overlay opening as another closes (a menu's entry opening a form) never lets go of the other's.
 */
export function makeOthersInert(keep: Element): () => void {
  const changed: Element[] = []
  for (let node: Element | null = keep; node && node !== document.body; node = node.parentElement) {
    for (const sibling of Array.from(node.parentElement?.children ?? [])) {
      if (sibling === node || sibling.tagName === 'SCRIPT' || sibling.tagName === 'STYLE') continue
      const held = inertHolds.get(sibling)
      if (held === undefined && sibling.hasAttribute('inert')) continue
      inertHolds.set(sibling, (held ?? 0) + 1)
      sibling.toggleAttribute('inert', true)
      changed.push(sibling)
    }
  }
  return () => {
    for (const element of changed) {
      const left = inertHolds.get(element)! - 1
      if (left > 0) inertHolds.set(element, left)
      else {
        inertHolds.delete(element)
        element.removeAttribute('inert')
      }
    }
  }
}

/** The open overlays: each one's root and the elements it gives the focus back to, the first still there first. */
interface OpenOverlay {
  root: Ref<HTMLElement | null>
  openers: HTMLElement[]
}
const openOverlays = new Set<OpenOverlay>()

/**
 * The element that lost the focus to nothing (the body) and nothing has taken it since: a button that turned busy
 * (disabled) while it prepared what its overlay shows. Watched once the first overlay is set up.
 */
let droppedBy: HTMLElement | null = null
let watchingDrops = false
function watchFocusDrops(): void {
  if (watchingDrops) return
  watchingDrops = true
  document.addEventListener('focusout', (event) => {
    if (event.relatedTarget === null && event.target instanceof HTMLElement) droppedBy = event.target
  })
  document.addEventListener('focusin', () => (droppedBy = null))
}

/**
 * Where the focus goes back to from an overlay opened while `active` had it (or, with the focus on nothing, the
 * element that dropped it). Opened from inside another overlay that
 * closes meanwhile (a menu's entry), the focus goes back to where that one came from once the entry is gone.
 */
function openersOf(active: Element | null): HTMLElement[] {
  if (!(active instanceof HTMLElement) || active === document.body) return droppedBy ? [droppedBy] : []
  const holder = [...openOverlays].find((overlay) => overlay.root.value?.contains(active))
  return [active, ...(holder?.openers ?? [])]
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
  const self: OpenOverlay = { root, openers: [] }
  watchFocusDrops()
  let release: (() => void) | null = null

  const focusables = () => (root.value ? tabbableIn(root.value) : [])

  function letGo() {
    release?.()
    release = null
    if (options.close) window.removeEventListener('keydown', onEscape, true)
  }

  /** Done with this opening: the element the focus goes back to, if any is still there. */
  function giveBack(): HTMLElement | undefined {
    openOverlays.delete(self)
    const back = self.openers.find((element) => element.isConnected)
    self.openers = []
    return back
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
      if (!open) return
      self.openers = openersOf(document.activeElement)
      openOverlays.add(self)
    },
    // At once: by the next render the element that opened it may be gone with its menu.
    { immediate: true, flush: 'sync' },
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
      const back = giveBack()
      await nextTick()
      back?.focus()
    },
    { flush: 'post' },
  )
  // Gone while open (an overlay shown by its component's v-if): the focus goes back all the same.
  onScopeDispose(() => {
    letGo()
    giveBack()?.focus()
  })

  /** Keeps Tab and Shift+Tab inside the overlay: past the last element to the first, and back. */
  function onKeydown(event: KeyboardEvent) {
    // Ctrl+Tab and the like belong to the workspace's tab switch.
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return
    if (!toValue(options.covering)) return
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
