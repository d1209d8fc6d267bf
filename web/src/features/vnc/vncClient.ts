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
  // The package is CommonJS with an ES default export: depending on the bundler's interop the class is the
  // module's default or that object's own default.
  const module = (await import('@novnc/novnc/lib/rfb.js')) as { default: VncClientClass | { default: VncClientClass } }
  const exported = module.default
  return typeof exported === 'function' ? exported : exported.default
}
