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

/** Asks the update endpoint; null when no newer version is offered. */
export function checkForAppUpdate(): Promise<OfferedUpdate | null> {
  return invoke<OfferedUpdate | null>('plugin:updater|check')
}

/** Downloads, verifies and installs the offered update; on success the program restarts and this never settles. */
export async function downloadAndInstallUpdate(onProgress: (message: UpdateProgress) => void): Promise<void> {
  const stop = listen<UpdateProgress>('updater-progress', onProgress)
  try {
    await invoke('plugin:updater|download_and_install')
  } finally {
    stop()
  }
}
