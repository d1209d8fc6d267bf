// The sidebar sync block's state: one run at a time from the button, live counters and stage text from the
// progress records, and the result text. A run that succeeds announces itself with the window event
// "ship-data-synced" even when the layout that started it has gone in the meantime.
import { reactive } from 'vue'
import {
  SHIP_DATA_SYNCED_EVENT,
  syncShipData,
  type ShipDataSyncedDetail,
  type SyncProgress,
  type SyncProgressCallback,
  type SyncResult,
} from './shipSync'

export const SYNC_FAILED_MESSAGE = 'Kunne ikke synkronisere data.'

const numberFormat = new Intl.NumberFormat('nb-NO')
export const formatCount = (value: number) => numberFormat.format(value)

export function syncSuccessText(ships: number, positions: number): string {
  return `${formatCount(ships)} skip og ${formatCount(positions)} posisjoner oppdatert.`
}

export interface SyncBlockState {
  syncing: boolean
  successText: string
  errorText: string
  stageText: string
  shipsDone: number
  shipsTotal: number
  positionsDone: number
  positionsTotal: number
}

/** No texts and all counters at 0. */
const idleState = (syncing: boolean): SyncBlockState => ({
  syncing,
  successText: '',
  errorText: '',
  stageText: '',
  shipsDone: 0,
  shipsTotal: 0,
  positionsDone: 0,
  positionsTotal: 0,
})

export function createSyncBlock(
  sync: (onProgress?: SyncProgressCallback) => Promise<SyncResult> = syncShipData,
  announce: (detail: ShipDataSyncedDetail) => void = (detail) =>
    window.dispatchEvent(new CustomEvent(SHIP_DATA_SYNCED_EVENT, { detail })),
) {
  const state = reactive<SyncBlockState>(idleState(false))

  function onProgress(progress: SyncProgress): void {
    state.stageText = progress.message
    if (progress.stage === 'general-download' || progress.stage === 'general-save') {
      state.shipsDone = progress.current
      state.shipsTotal = progress.total
    } else if (progress.stage === 'positions-download' || progress.stage === 'positions-save') {
      state.positionsDone = progress.current
      state.positionsTotal = progress.total
    }
  }

  async function start(): Promise<void> {
    if (state.syncing) return
    Object.assign(state, idleState(true))
    try {
      const result = await sync(onProgress)
      const ships = result.ships.length
      const positions = result.positions.length
      Object.assign(state, {
        shipsDone: ships,
        shipsTotal: ships,
        positionsDone: positions,
        positionsTotal: positions,
        stageText: 'Synkronisering fullført',
        successText: syncSuccessText(ships, positions),
      })
      announce({ ships, positions, syncedAt: result.syncedAt })
    } catch (failure) {
      console.error('Synkronisering feilet:', failure)
      state.errorText =
        failure instanceof Error && failure.message.trim() !== '' ? failure.message : SYNC_FAILED_MESSAGE
    } finally {
      state.syncing = false
    }
  }

  return { state, start }
}
