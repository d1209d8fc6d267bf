// The text a list filters by, apart from the text in its search field: the field shows every key at once, and the
// list follows once the typing pauses, so a fast typist never waits for the list to be filtered and drawn again
// per key (in the window, where the page is drawn in software, that wait dropped keys). Emptying the field
// (the clear button, a reset) reaches the list at once.
import { onScopeDispose, ref, watch, type Ref, type WatchSource } from 'vue'

/** How long the typing must pause before the list follows. */
export const SEARCH_SETTLE_MS = 150

export function useSettledText(source: WatchSource<string>, settleMs = SEARCH_SETTLE_MS): Readonly<Ref<string>> {
  const read = typeof source === 'function' ? source : () => source.value
  const settled = ref(read())
  let timer: ReturnType<typeof setTimeout> | undefined
  const stopTimer = () => {
    if (timer !== undefined) clearTimeout(timer)
    timer = undefined
  }
  watch(
    read,
    (text) => {
      stopTimer()
      if (text.trim() === '') settled.value = text
      else
        timer = setTimeout(() => {
          timer = undefined
          settled.value = text
        }, settleMs)
    },
    { flush: 'sync' },
  )
  onScopeDispose(stopTimer)
  return settled
}
