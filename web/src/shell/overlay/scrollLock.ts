// The body's scroll lock, counted: each open overlay holds it, and the body scrolls again only when the last
// holder lets go, so one overlay closing never unlocks the body under another.
import { onScopeDispose, toValue, watch, type MaybeRefOrGetter } from 'vue'

let holders = 0
let overflowBefore = ''

/** Takes one hold of the lock; the returned function lets go of it (once, however often it is called). */
export function lockBodyScroll(): () => void {
  if (holders++ === 0) {
    overflowBefore = document.body.style.overflow
    document.body.style.overflow = 'hidden'
  }
  let held = true
  return () => {
    if (!held) return
    held = false
    if (--holders === 0) document.body.style.overflow = overflowBefore
  }
}

/** Holds the lock while `locked` is true and lets go when it turns false or the caller's scope ends. */
export function useBodyScrollLock(locked: MaybeRefOrGetter<boolean>): void {
  let release: (() => void) | null = null
  const letGo = () => {
    release?.()
    release = null
  }
  watch(
    () => toValue(locked),
    (on) => {
      if (on) release ??= lockBodyScroll()
      else letGo()
    },
    { immediate: true },
  )
  onScopeDispose(letGo)
}
