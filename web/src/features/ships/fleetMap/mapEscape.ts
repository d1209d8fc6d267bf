// Escape on the map page closes one layer at a time: the position form, else the context menu, else the side
// panel; nothing while the page's tab is in the background or the all-ships warning dialog is open.

export interface EscapeLayers {
  active(): boolean
  warningOpen(): boolean
  layers: readonly { open(): boolean; close(): void }[]
}

/** Handles one key press; true when Escape closed something. */
export function handleMapEscape(event: KeyboardEvent, target: EscapeLayers): boolean {
  if (event.key !== 'Escape' || !target.active() || target.warningOpen()) return false
  const layer = target.layers.find((candidate) => candidate.open())
  if (!layer) return false
  layer.close()
  return true
}
