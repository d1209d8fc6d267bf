// noVNC's client class as the viewer uses it, loaded on first use only (it is a large module).
import type { DotCursor } from './dotCursor'

export interface VncClientOptions {
  shared: boolean
}

export interface VncCredentials {
  username?: string
  password?: string
  target?: string
}

/** The part of noVNC's RFB client the page relies on. */
export interface VncClient extends EventTarget {
  showDotCursor: boolean
  scaleViewport: boolean
  resizeSession: boolean
  viewOnly: boolean
  qualityLevel: number
  compressionLevel: number
  disconnect(): void
  sendCredentials(credentials: VncCredentials): void
  approveServer(): void
  focus(options?: FocusOptions): void
}

export interface VncClientClass {
  new (target: HTMLElement, url: string, options: VncClientOptions): VncClient
  cursors: { dot: DotCursor }
}

export async function loadVncClient(): Promise<VncClientClass> {
  const module = (await import('@novnc/novnc')) as unknown as { default: VncClientClass }
  return module.default
}
