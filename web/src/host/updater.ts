// The shell's updater: whether a newer version is offered, and its download-and-install with progress.
import { invoke, listen } from './seam'

export interface OfferedUpdate {
  version: string
  currentVersion: string
  date: string | null
  body: string | null
}

export type UpdateProgress =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data: Record<string, never> }

// The seam rejects with the updater's message as a bare text; as an Error it reaches the version dialog, which
// shows an error's message (a signature that does not verify, for one) and a generic text for anything else.
const asError = (failure: unknown) => (typeof failure === 'string' ? new Error(failure) : failure)

/** Asks the update endpoint; null when no newer version is offered. */
export async function checkForAppUpdate(): Promise<OfferedUpdate | null> {
  try {
    return await invoke<OfferedUpdate | null>('plugin:updater|check')
  } catch (failure) {
    throw asError(failure)
  }
}

/** Downloads, verifies and installs the offered update; on success the program restarts and this never settles. */
export async function downloadAndInstallUpdate(onProgress: (message: UpdateProgress) => void): Promise<void> {
  const stop = listen<UpdateProgress>('updater-progress', onProgress)
  try {
    await invoke('plugin:updater|download_and_install')
  } catch (failure) {
    throw asError(failure)
  } finally {
    stop()
  }
}
