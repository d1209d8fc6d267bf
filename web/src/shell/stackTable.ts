// `v-stack-table` on a table's box: when the table does not fit the box, the box gets the class "stacked" and each
// row becomes a block of labelled lines (styles/stackTable.css); once the box is as wide as the table needed, the
// table comes back. The table's own width decides, so each table stacks exactly when it would scroll sideways.
import type { Directive } from 'vue'

const observers = new WeakMap<HTMLElement, ResizeObserver>()

function fit(box: HTMLElement, needed: { width: number }): void {
  if (!box.classList.contains('stacked')) {
    if (box.scrollWidth <= box.clientWidth + 1) return
    needed.width = box.scrollWidth
    box.classList.add('stacked')
  } else if (box.clientWidth >= needed.width) {
    box.classList.remove('stacked')
    // The rows may have grown while stacked: stack again at once when the table still does not fit.
    if (box.scrollWidth > box.clientWidth + 1) {
      needed.width = box.scrollWidth
      box.classList.add('stacked')
    }
  }
}

export const vStackTable: Directive<HTMLElement> = {
  mounted(box) {
    const needed = { width: 0 }
    const observer = new ResizeObserver(() => fit(box, needed))
    observer.observe(box)
    // The table itself changes size when its rows change.
    if (box.firstElementChild) observer.observe(box.firstElementChild)
    observers.set(box, observer)
  },
  unmounted(box) {
    observers.get(box)?.disconnect()
    observers.delete(box)
  },
}
