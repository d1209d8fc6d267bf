// Decorative motion holds still while keys are pressed: its frames would take the page's thread from the keys (in
// the window, where the page is drawn in software, a frame costs more than a key, and keys wait in the web view's
// queue meanwhile, where a click can overtake them), and it moves on a moment after the last key.
import { onBeforeUnmount, ref, type Ref } from 'vue'

/** How long after the last key the motion moves on. */
export const TYPING_HOLD_MS = 600

/** Calls hold() at the first key press and resume() once no key came for TYPING_HOLD_MS; hands back the stop. */
export function holdWhileTyping(hold: () => void, resume: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined
  const onKey = () => {
    if (timer === undefined) hold()
    else clearTimeout(timer)
    timer = setTimeout(() => {
      timer = undefined
      resume()
    }, TYPING_HOLD_MS)
  }
  window.addEventListener('keydown', onKey, { capture: true, passive: true })
  return () => {
    clearTimeout(timer)
    window.removeEventListener('keydown', onKey, { capture: true })
  }
}

/** For a component: true from the first key press until no key came for TYPING_HOLD_MS, while it is mounted. A
 * CSS animation holds with `animation-play-state: paused` while it is true. */
export function useTypingHold(): Readonly<Ref<boolean>> {
  const held = ref(false)
  onBeforeUnmount(
    holdWhileTyping(
      () => (held.value = true),
      () => (held.value = false),
    ),
  )
  return held
}
