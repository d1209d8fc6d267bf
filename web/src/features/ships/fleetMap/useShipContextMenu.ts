// The context menu of a ship marker: opened at the pointer (kept inside the window), closed by its backdrop or
// by any entry. "Kopier MMSI" hands the number to the clipboard and, where the clipboard refuses, shows it in a
// prompt for copying by hand.
import { ref, shallowRef } from 'vue'
import type { ShipPosition } from './fleetPositions'
import { fieldText } from './mapContext'

export const MENU_WIDTH_ROOM = 220
export const MENU_HEIGHT_ROOM = 300

export interface MenuPosition {
  x: number
  y: number
}

/** The menu's top-left corner: the pointer, at most 220 px from the right and 300 px from the bottom edge. */
export function clampMenuPosition(pointerX: number, pointerY: number, width: number, height: number): MenuPosition {
  return { x: Math.min(pointerX, width - MENU_WIDTH_ROOM), y: Math.min(pointerY, height - MENU_HEIGHT_ROOM) }
}

export interface ClipboardSeam {
  writeText(text: string): Promise<void>
}

/** The web view's clipboard, or none where the page has no access to it. */
function pageClipboard(): ClipboardSeam | null {
  return typeof navigator !== 'undefined' && navigator.clipboard ? navigator.clipboard : null
}

export function useShipContextMenu(
  clipboard: () => ClipboardSeam | null = pageClipboard,
  prompt: (message: string, text: string) => void = (message, text) => void window.prompt(message, text),
) {
  const menuShip = shallowRef<ShipPosition | null>(null)
  const menuPosition = ref<MenuPosition>({ x: 0, y: 0 })

  function openContextMenu(ship: ShipPosition, pointerX: number, pointerY: number): void {
    menuShip.value = ship
    menuPosition.value = clampMenuPosition(pointerX, pointerY, window.innerWidth, window.innerHeight)
  }

  function closeContextMenu(): void {
    menuShip.value = null
  }

  /** Copies the menu ship's MMSI; without one nothing happens and the menu stays open. */
  function copyMmsi(): void {
    const mmsi = fieldText(menuShip.value?.mmsi)
    if (mmsi === '') return
    closeContextMenu()
    const fallback = () => prompt('Kopier MMSI:', mmsi)
    const target = clipboard()
    if (!target) {
      fallback()
      return
    }
    try {
      target.writeText(mmsi).catch(fallback)
    } catch {
      fallback()
    }
  }

  return { menuShip, menuPosition, openContextMenu, closeContextMenu, copyMmsi }
}

export type ShipContextMenu = ReturnType<typeof useShipContextMenu>
