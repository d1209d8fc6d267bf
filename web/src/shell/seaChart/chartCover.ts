// A page that lays an opaque layer of its own over the whole window (the 3D viewer in full screen) hides the sea
// chart completely; meanwhile the chart draws no frames. In the window, where the page is drawn in software, each
// of them would paint the whole window again under that layer for nothing, on the thread the covering page needs.
import { onScopeDispose, toValue, watch, type MaybeRefOrGetter } from 'vue'

let covers = 0
const listeners = new Set<() => void>()

export function seaChartCovered(): boolean {
  return covers > 0
}

/** Calls changed() whenever the chart becomes covered or free again; hands back the stop. */
export function watchSeaChartCover(changed: () => void): () => void {
  listeners.add(changed)
  return () => listeners.delete(changed)
}

/** In a component's setup: the chart counts as covered while `covering` holds, at most until the component goes. */
export function useSeaChartCover(covering: MaybeRefOrGetter<boolean>): void {
  let held = false
  const hold = (next: boolean) => {
    if (next === held) return
    held = next
    covers += next ? 1 : -1
    if (covers === (next ? 1 : 0)) for (const changed of listeners) changed()
  }
  watch(() => toValue(covering), hold, { immediate: true })
  onScopeDispose(() => hold(false))
}
