// What features add to the main layout's frame, registered once at start-up (main.ts): the sidebar's sync block and
// version badge, and the counter behind the tickets link's badge. The layout shows what is registered and leaves out
// what is not.
import type { Component } from 'vue'

/** A count kept while the layout stands: started when it mounts, stopped when it goes. */
export interface SidebarCounter {
  readonly sidebarCount: number
  start(): void
  stop(): void
}

export interface FrameParts {
  sync?: Component
  version?: Component
  /** Called in the layout's setup. */
  useSidebarCounter?: () => SidebarCounter
}

let registered: FrameParts = {}

export function registerFrameParts(parts: FrameParts): void {
  registered = parts
}

export function frameParts(): FrameParts {
  return registered
}
