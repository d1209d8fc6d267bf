// An overlay of a page (lightbox, full-screen viewer, chooser) covers the whole window only while the page's
// workspace tab is in front: then it is teleported to the body and holds the body's scroll lock. While the tab
// is in the background the overlay stays inside its page, hidden with it, and lets go of the lock.
//
//   const overlay = useTabOverlay(() => open.value)
//   <Teleport to="body" :disabled="overlay.inPage.value"><div v-if="open" class="overlay">…</div></Teleport>
//
// An overlay that leaves the page behind it scrollable passes `{ scrollLock: false }`.
import { computed, toValue, type ComputedRef, type MaybeRefOrGetter } from 'vue'
import { useWorkspaceTabActive } from '../workspace/context'
import { useBodyScrollLock } from './scrollLock'

export interface TabOverlay {
  /** True while the page's tab is in the background: bind it to the Teleport's `disabled`. */
  inPage: ComputedRef<boolean>
  /** True while the overlay is open and covers the window (its tab in front): give it to useModalFocus. */
  covering: ComputedRef<boolean>
}

export interface TabOverlayOptions {
  /** Hold the body's scroll lock while the overlay covers the window (the default). */
  scrollLock?: boolean
}

export function useTabOverlay(open: MaybeRefOrGetter<boolean>, options: TabOverlayOptions = {}): TabOverlay {
  const active = useWorkspaceTabActive()
  const inPage = computed(() => !active.value)
  const covering = computed(() => toValue(open) && active.value)
  if (options.scrollLock ?? true) useBodyScrollLock(covering)
  return { inPage, covering }
}
