// The host's VNC bridge: a one-time local WebSocket relayed to an HMI panel's VNC server.
import { invoke } from './seam'

export interface VncBridgeInfo {
  id: string
  url: string
}

/** The payload of the "vnc-bridge-error" event. */
export interface VncBridgeError {
  id: string
  message: string
}

export function openVncBridge(ip: string, port: number): Promise<VncBridgeInfo> {
  return invoke<VncBridgeInfo>('open_vnc_bridge', { ip, port })
}

/** Closes this window's bridge; an id the host does not know is no failure. */
export function closeVncBridge(id: string): Promise<null> {
  return invoke<null>('close_vnc_bridge', { id })
}
