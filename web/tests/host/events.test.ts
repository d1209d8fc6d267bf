// The host's events through the real seam, fed as the host would send them.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { deliverForTest } from '@/host/seam'
import { listenHostEvent, useHostEvent } from '@/host/events'
import type { PingResult } from '@/host/network'

// Serve mode opens its socket when the first listener arrives; this one never connects and never closes.
class IdleSocket {
  onopen: (() => void) | null = null
  onmessage: ((e: { data: string }) => void) | null = null
  onclose: (() => void) | null = null
  send(): void {}
}

const ping: PingResult = { ip: '192.168.250.10', reachable: true, responseMs: 3, checkedAtMs: 1, error: null }

function emit(event: string, payload: unknown): void {
  deliverForTest(JSON.stringify({ event, payload }))
}

describe('host events', () => {
  beforeEach(() => vi.stubGlobal('WebSocket', IdleSocket))
  afterEach(() => vi.unstubAllGlobals())

  it('useHostEvent delivers in order and stops when its scope is disposed', () => {
    const seen: PingResult[][] = []
    const scope = effectScope()
    scope.run(() => useHostEvent('network-ping-batch', (batch) => seen.push(batch)))
    emit('network-ping-batch', [ping])
    emit('network-ping-batch', [])
    emit('vnc-bridge-error', { id: 'x', message: 'brutt' })
    expect(seen).toEqual([[ping], []])

    scope.stop()
    emit('network-ping-batch', [ping])
    expect(seen).toHaveLength(2)
  })

  it('the returned function unsubscribes at once, also outside a scope', () => {
    const errors: unknown[] = []
    const stop = useHostEvent('vnc-bridge-error', (e) => errors.push(e))
    const other = listenHostEvent('vnc-bridge-error', () => undefined)
    emit('vnc-bridge-error', { id: 'a', message: 'Tilkoblingen ble brutt.' })
    stop()
    emit('vnc-bridge-error', { id: 'b', message: 'x' })
    other()
    expect(errors).toEqual([{ id: 'a', message: 'Tilkoblingen ble brutt.' }])
  })
})
