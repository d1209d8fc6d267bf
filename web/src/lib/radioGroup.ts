// A group of radio buttons drawn as buttons (role "radio" in a "radiogroup"), by keyboard as a native group: one
// stop of Tab on the checked button (the first while none is), and the arrow keys, Home and End move to another
// button and check it.

/** The tabindex of the button at `index` in a group whose checked button is at `checked` (-1 for none). */
export function radioTabIndex(index: number, checked: number): 0 | -1 {
  return index === Math.max(checked, 0) ? 0 : -1
}

const STEP: Record<string, number> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }

/** The keydown handler of the group's element: moves the focus to the chosen button and clicks it to check it. */
export function onRadioGroupKey(event: KeyboardEvent): void {
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return
  const group = event.currentTarget as HTMLElement
  const radios = Array.from(group.querySelectorAll<HTMLElement>('[role="radio"]'))
  const at = radios.indexOf(event.target as HTMLElement)
  if (at < 0 || radios.length === 0) return
  let next: number
  if (event.key === 'Home') next = 0
  else if (event.key === 'End') next = radios.length - 1
  else if (event.key in STEP) next = (at + STEP[event.key]! + radios.length) % radios.length
  else return
  event.preventDefault()
  radios[next]!.focus()
  radios[next]!.click()
}
