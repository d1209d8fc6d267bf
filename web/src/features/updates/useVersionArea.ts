// The version area of the main layout: installed and offered versions, the status, the update dialog and the
// install with its progress. One instance per mount of the main layout; nothing is stored.
import { computed, reactive, readonly } from 'vue'
import { getAppVersion } from '@/host/app'
import { seamAccess } from '@/host/seam'
import { withReason } from '@/lib/errorText'
import { checkForAppUpdate, downloadAndInstallUpdate, type OfferedUpdate, type UpdateProgress } from '@/host/updater'
import { fetchVersionReply, postClientReport, type AppVersionRecord } from './versionApi'

export type VersionStatus = 'checking' | 'current' | 'outdated' | 'error'

const NO_VERSION = 'Serveren returnerte ingen versjon.'
const INSTALL_FAILED = 'Kunne ikke installere oppdateringen.'
const CHECK_FAILED = 'Kunne ikke kontrollere om en nyere versjon finnes.'

function messageOf(error: unknown, fallback?: string): string {
  if (error instanceof Error) return error.message
  return fallback ?? String(error)
}

export function useVersionArea() {
  const state = reactive({
    installedVersion: '',
    latestVersion: '',
    minimumVersion: '',
    record: null as AppVersionRecord | null,
    isAdmin: false,
    versionStatus: 'checking' as VersionStatus,
    offeredUpdate: null as OfferedUpdate | null,
    checkRunning: false,
    installRunning: false,
    installPercent: 0,
    downloadedBytes: 0,
    totalBytes: 0,
    updateError: '',
    // Which step the error text belongs to, so a failed install is not worded as a failed check.
    updateErrorKind: '' as '' | 'check' | 'install',
    dialogOpen: false,
  })

  async function loadAdminFlag(): Promise<void> {
    try {
      const reply = await fetchVersionReply(NO_VERSION)
      state.isAdmin = !!reply.isAdmin
    } catch (error) {
      console.error('Adminsjekk feilet:', error)
    }
  }

  async function reportClientVersion(): Promise<void> {
    try {
      await postClientReport(state.installedVersion)
    } catch (error) {
      console.warn('Kunne ikke rapportere appversjon:', error)
    }
  }

  async function checkServerVersion(): Promise<void> {
    state.versionStatus = 'checking'
    try {
      const reply = await fetchVersionReply(NO_VERSION)
      state.isAdmin = !!reply.isAdmin
      state.record = reply.data
      state.latestVersion = reply.data.latest_version ?? ''
      state.minimumVersion = reply.data.minimum_version || ''
      await reportClientVersion()
    } catch (error) {
      console.error('Versjonskontroll feilet:', error)
    }
  }

  async function checkForUpdate(): Promise<void> {
    if (state.checkRunning) return
    state.checkRunning = true
    state.versionStatus = 'checking'
    state.offeredUpdate = null
    state.updateError = ''
    state.updateErrorKind = ''
    try {
      const offer = await checkForAppUpdate()
      if (offer) {
        state.offeredUpdate = offer
        state.latestVersion = offer.version
        state.versionStatus = 'outdated'
      } else {
        state.versionStatus = 'current'
      }
    } catch (error) {
      console.error('[Updater] Kunne ikke kontrollere oppdatering:', error)
      state.updateError = messageOf(error)
      state.updateErrorKind = 'check'
      state.versionStatus = 'error'
    } finally {
      state.checkRunning = false
    }
  }

  async function refreshVersionInfo(): Promise<void> {
    if (state.checkRunning || state.installRunning) return
    try {
      state.installedVersion = await getAppVersion()
    } catch (error) {
      console.warn('Kunne ikke hente installert versjon:', error)
      // A tab the program refused has its own notice; it is no development build.
      state.installedVersion = seamAccess.value === 'unchecked' ? 'utvikling' : ''
    }
    await checkServerVersion()
    await checkForUpdate()
  }

  function onProgress(message: UpdateProgress): void {
    if (message.event === 'Started') {
      state.totalBytes = message.data?.contentLength ?? 0
    } else if (message.event === 'Progress') {
      state.downloadedBytes += message.data.chunkLength
      // A server that sends more than it announced must not push the bar past its end.
      state.installPercent =
        state.totalBytes > 0 ? Math.min(100, Math.round((state.downloadedBytes / state.totalBytes) * 100)) : 0
    } else if (message.event === 'Finished') {
      state.installPercent = 100
    }
  }

  async function installUpdate(): Promise<void> {
    if (!state.offeredUpdate || state.installRunning) return
    state.installRunning = true
    state.updateError = ''
    state.updateErrorKind = ''
    state.installPercent = 0
    state.downloadedBytes = 0
    state.totalBytes = 0
    try {
      await downloadAndInstallUpdate(onProgress)
    } catch (error) {
      console.error('Oppdatering feilet:', error)
      state.updateError = messageOf(error, INSTALL_FAILED)
      state.updateErrorKind = 'install'
    } finally {
      state.installRunning = false
    }
  }

  function openDialog(): void {
    // A failed check keeps its reason in view; an earlier install failure is not repeated.
    if (state.updateErrorKind === 'install') {
      state.updateError = ''
      state.updateErrorKind = ''
    }
    state.dialogOpen = true
  }

  function closeDialog(): void {
    if (!state.installRunning) state.dialogOpen = false
  }

  const statusLine = computed(() => {
    if (state.checkRunning) return 'Sjekker oppdatering …'
    if (state.installRunning) return `Oppdaterer ${state.installPercent} %`
    if (state.updateError || state.updateErrorKind === 'check') {
      return state.updateErrorKind === 'install' ? 'Oppdateringen feilet' : 'Kunne ikke kontrollere oppdatering'
    }
    if (state.offeredUpdate) return `Versjon ${state.offeredUpdate.version} tilgjengelig`
    return 'Oppdatert'
  })

  // The dialog's error line: what failed in Norwegian, then the updater's own reason (a network library's text is
  // English).
  const updateErrorText = computed(() =>
    state.updateError
      ? withReason(state.updateErrorKind === 'install' ? INSTALL_FAILED : CHECK_FAILED, state.updateError)
      : '',
  )

  return {
    state: readonly(state),
    statusLine,
    updateErrorText,
    loadAdminFlag,
    refreshVersionInfo,
    checkServerVersion,
    checkForUpdate,
    reportClientVersion,
    installUpdate,
    openDialog,
    closeDialog,
  }
}

export type VersionArea = ReturnType<typeof useVersionArea>
