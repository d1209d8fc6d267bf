// The unsaved-changes questions of the workspace.
import { askQuestion } from '@/host/dialog'

export const ALL_TABS_TITLE = 'Åpne faner'

/** "«<title>» har ulagrede endringer. Vil du forkaste dem?": true when the user chooses to discard. */
export function confirmDiscardChanges(title: string): Promise<boolean> {
  return askQuestion({
    title: 'Ulagrede endringer',
    message: `«${title}» har ulagrede endringer. Vil du forkaste dem?`,
    kind: 'warning',
    okLabel: 'Forkast',
    cancelLabel: 'Behold',
  })
}

/** The question before dropping every tab: true at once when nothing is dirty. */
export async function confirmLeave(tabs: readonly { dirty: boolean }[]): Promise<boolean> {
  if (!tabs.some((tab) => tab.dirty)) return true
  return confirmDiscardChanges(ALL_TABS_TITLE)
}
