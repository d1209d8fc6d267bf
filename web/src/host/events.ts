// The host's two events, typed, and a composable that ends its subscription with the component or scope.
import { getCurrentScope, onScopeDispose } from 'vue'
import type { PingResult } from './network'
import type { VncBridgeError } from './vnc'
import { listen } from './seam'

export interface HostEvents {
  'network-ping-batch': PingResult[]
  'vnc-bridge-error': VncBridgeError
}

export type HostEventName = keyof HostEvents

/** Subscribes to a host event; returns the function that ends the subscription. */
export function listenHostEvent<K extends HostEventName>(
  name: K,
  handler: (payload: HostEvents[K]) => void,
): () => void {
  return listen<HostEvents[K]>(name, handler)
}

/** Like listenHostEvent, and unsubscribes when the calling component or effect scope is disposed. */
export function useHostEvent<K extends HostEventName>(name: K, handler: (payload: HostEvents[K]) => void): () => void {
  let stop: (() => void) | null = listenHostEvent(name, handler)
  const unsubscribe = () => {
    stop?.()
    stop = null
  }
  if (getCurrentScope()) onScopeDispose(unsubscribe)
  return unsubscribe
}
