// The VNC viewer's state and connection: the shortcuts, the manual and save forms, and one session at a time
// through a host bridge, with the server's login and identity check. Every continuation of an attempt compares
// `vncGeneration` with the value it started with and does nothing once a teardown has moved it on.
import { computed, nextTick, ref, watch, type Ref } from 'vue'
import { errorText } from '@/lib/errorText'
import { listenHostEvent } from '@/host/events'
import { hostCommandsAvailable } from '@/host/seam'
import { closeVncBridge, openVncBridge, type VncBridgeInfo } from '@/host/vnc'
import { buildDotCursor } from './dotCursor'
import {
  builtInVncShortcuts,
  isValidVncIpv4,
  isValidVncPort,
  newVncShortcut,
  readStoredVncShortcuts,
  shortcutsInProfile,
  VNC_SHORTCUTS_KEY,
  vncProfiles,
  vncTargetText,
  type VncShortcut,
} from './shortcuts'
import { loadVncClient, type VncClient, type VncCredentials } from './vncClient'

export type VncStatus = 'idle' | 'connecting' | 'credentials' | 'connected' | 'error'
export type VncCredentialType = 'username' | 'password' | 'target'

export const vncStatusLabels: Readonly<Record<VncStatus, string>> = {
  idle: 'Ikke tilkoblet',
  connecting: 'Kobler til …',
  credentials: 'Venter på innlogging',
  connected: 'Tilkoblet',
  error: 'Tilkobling feilet',
}

export const VNC_STEP_LIMIT_MS = 20_000

export const vncTexts = {
  invalidTarget: 'Skriv inn en gyldig IPv4-adresse og en port mellom 1 og 65535.',
  outsideShell: 'VNC-tilkobling er tilgjengelig i skrivebordsappen.',
  noHandshake: 'HMI-en fullførte ikke VNC-tilkoblingen. Kontroller adressen og at VNC er aktivert.',
  noLoginAnswer: 'HMI-en svarte ikke på innloggingen.',
  notConnectedAfterApproval: 'HMI-en fullførte ikke tilkoblingen.',
  loginFailedWith: 'VNC-innlogging feilet: ',
  loginFailed: 'VNC-innlogging feilet. Kontroller passordet og serverens innstillinger.',
  identityFailed: 'Kunne ikke kontrollere HMI-ens identitet.',
  broken: 'VNC-forbindelsen ble brutt. Kontroller nettverk/VPN, IP-adressen og VNC-innstillingene på HMI-en.',
  fullscreenRefused: 'Kunne ikke åpne fullskjerm.',
  storageRefused: 'Kunne ikke lagre hurtigvalgene på denne PC-en.',
  saveIncomplete: 'Fyll inn profil, navn, gyldig IP-adresse og port.',
  manualName: 'Manuell tilkobling',
  failed: 'VNC-tilkoblingen feilet.',
} as const

const DEFAULT_PROFILE = 'NUV DNV'

/** A digest's bytes as lower-case hexadecimal pairs joined by ":". */
export function fingerprintText(digest: ArrayBuffer): string {
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join(':')
}

function readStoredText(): string | null {
  try {
    return window.localStorage.getItem(VNC_SHORTCUTS_KEY)
  } catch {
    return null
  }
}

/** The page's elements the connection needs; they exist once the page has rendered. */
export interface VncViewerElements {
  screen: Ref<HTMLElement | null>
  card: Ref<HTMLElement | null>
  identityDialog: Ref<HTMLDialogElement | null>
  passwordField: Ref<HTMLInputElement | null>
}

export function useVncViewer(elements: VncViewerElements) {
  const status = ref<VncStatus>('idle')
  const selectedProfile = ref(DEFAULT_PROFILE)
  const search = ref('')
  const manualIp = ref('192.168.250.3')
  const manualPort = ref<number | string>(5900)
  const saveFormOpen = ref(false)
  const saveProfile = ref(DEFAULT_PROFILE)
  const saveName = ref('')
  const saveMessage = ref('')
  const connectionName = ref('')
  const connectionTarget = ref('')
  const errorMessage = ref('')
  const viewOnly = ref(false)
  const fitToWindow = ref(true)
  const credentialTypes = ref<VncCredentialType[]>([])
  const username = ref('')
  const password = ref('')
  const credentialTarget = ref('')
  const fingerprint = ref('')
  const savedShortcuts = ref<VncShortcut[]>(readStoredVncShortcuts(readStoredText()))

  let client: VncClient | null = null
  let bridge: VncBridgeInfo | null = null
  let pendingOpen: Promise<VncBridgeInfo> | null = null
  let stopBridgeEvents: (() => void) | null = null
  let timer: ReturnType<typeof setTimeout> | null = null
  let vncGeneration = 0

  const busy = computed(() => status.value === 'connecting' || status.value === 'credentials')
  const active = computed(() => busy.value || status.value === 'connected')
  const shortcuts = computed(() => [...builtInVncShortcuts, ...savedShortcuts.value])
  const profiles = computed(() => vncProfiles(shortcuts.value))
  const shownShortcuts = computed(() => shortcutsInProfile(shortcuts.value, selectedProfile.value, search.value))

  watch(selectedProfile, (profile) => {
    search.value = ''
    saveProfile.value = profile
  })
  watch(viewOnly, (value) => {
    if (client) client.viewOnly = value
  })
  watch(fitToWindow, (value) => {
    if (client) client.scaleViewport = value
  })

  function clearTimer(): void {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  /** The one pending timer: fails the attempt of generation g with the message unless it has moved on. */
  function startTimer(g: number, message: string): void {
    clearTimer()
    timer = setTimeout(() => {
      timer = null
      if (g === vncGeneration) void failVnc(message)
    }, VNC_STEP_LIMIT_MS)
  }

  function closeIdentityDialog(): void {
    const dialog = elements.identityDialog.value
    if (dialog?.open) dialog.close()
  }

  /** Ends the session; everything up to the status change happens before anything is awaited. */
  function teardownVnc(): Promise<void> {
    vncGeneration++
    clearTimer()
    const oldClient = client
    client = null
    try {
      oldClient?.disconnect()
    } catch {
      // Already closed.
    }
    closeIdentityDialog()
    credentialTypes.value = []
    fingerprint.value = ''
    password.value = ''
    username.value = ''
    credentialTarget.value = ''
    stopBridgeEvents?.()
    stopBridgeEvents = null
    const oldBridge = bridge
    const oldOpen = pendingOpen
    bridge = null
    pendingOpen = null
    status.value = 'idle'
    return (async () => {
      if (oldBridge) await closeVncBridge(oldBridge.id).catch(() => undefined)
      if (oldOpen) {
        const late = await oldOpen.catch(() => null)
        if (late) await closeVncBridge(late.id).catch(() => undefined)
      }
    })()
  }

  async function failVnc(message: string): Promise<void> {
    const done = teardownVnc()
    status.value = 'error'
    errorMessage.value = message
    await done
  }

  function handleClientEvents(rfb: VncClient, g: number): void {
    const current = () => g === vncGeneration
    rfb.addEventListener('connect', () => {
      if (!current()) return
      clearTimer()
      status.value = 'connected'
      credentialTypes.value = []
      password.value = ''
      rfb.focus()
    })
    rfb.addEventListener('credentialsrequired', (event) => {
      if (!current()) return
      clearTimer()
      const types = (event as CustomEvent<{ types?: string[] }>).detail?.types ?? []
      credentialTypes.value = types.filter((t): t is VncCredentialType =>
        ['username', 'password', 'target'].includes(t),
      )
      status.value = 'credentials'
      void nextTick(() => {
        if (current()) elements.passwordField.value?.focus()
      })
    })
    rfb.addEventListener('securityfailure', (event) => {
      if (!current()) return
      const reason = (event as CustomEvent<{ reason?: string }>).detail?.reason
      void failVnc(reason ? vncTexts.loginFailedWith + reason : vncTexts.loginFailed)
    })
    rfb.addEventListener('serververification', (event) => {
      if (!current()) return
      clearTimer()
      const key = (event as CustomEvent<{ publickey?: Uint8Array }>).detail?.publickey
      void (async () => {
        try {
          if (!key) throw new Error('no key')
          const digest = await crypto.subtle.digest('SHA-256', key as Uint8Array<ArrayBuffer>)
          if (!current()) return
          fingerprint.value = fingerprintText(digest)
          await nextTick()
          if (!current()) return
          const dialog = elements.identityDialog.value
          if (!dialog) throw new Error('no dialog')
          dialog.showModal()
        } catch {
          if (current()) void failVnc(vncTexts.identityFailed)
        }
      })()
    })
    rfb.addEventListener('disconnect', (event) => {
      if (!current()) return
      if ((event as CustomEvent<{ clean?: boolean }>).detail?.clean) void teardownVnc()
      else void failVnc(vncTexts.broken)
    })
  }

  /** Connects to a shortcut, or with none to the manual fields. */
  async function connectVnc(shortcut?: VncShortcut): Promise<void> {
    if (busy.value) return
    const ip = shortcut ? shortcut.ip : manualIp.value.trim()
    const port = shortcut ? shortcut.port : Number(manualPort.value === '' ? 0 : manualPort.value)
    if (!isValidVncIpv4(ip) || !isValidVncPort(port)) {
      errorMessage.value = vncTexts.invalidTarget
      return
    }
    if (!(await hostCommandsAvailable())) {
      errorMessage.value = vncTexts.outsideShell
      return
    }
    // Another attempt may have started while the shell was asked.
    if (busy.value) return

    const teardown = teardownVnc()
    const g = vncGeneration
    const current = () => g === vncGeneration
    status.value = 'connecting'
    errorMessage.value = ''
    connectionName.value = shortcut ? shortcut.name : vncTexts.manualName
    connectionTarget.value = vncTargetText(ip, port)
    manualIp.value = ip
    manualPort.value = port
    await teardown
    if (!current()) return

    try {
      const stop = listenHostEvent('vnc-bridge-error', (event) => {
        if (current() && bridge !== null && event.id === bridge.id) void failVnc(event.message)
      })
      if (!current()) {
        stop()
        return
      }
      stopBridgeEvents = stop

      const ClientClass = await loadVncClient()
      if (!current()) return

      const call = openVncBridge(ip, port)
      pendingOpen = call
      let opened: VncBridgeInfo
      try {
        opened = await call
      } finally {
        if (pendingOpen === call) pendingOpen = null
      }
      if (!current()) {
        await closeVncBridge(opened.id).catch(() => undefined)
        return
      }
      bridge = opened

      await nextTick()
      if (!current()) return
      const screen = elements.screen.value
      if (!screen) throw new Error('Visningsflaten mangler.')
      ClientClass.cursors.dot = buildDotCursor()
      const rfb = new ClientClass(screen, opened.url, { shared: true })
      client = rfb
      rfb.showDotCursor = true
      rfb.scaleViewport = fitToWindow.value
      rfb.resizeSession = false
      rfb.viewOnly = viewOnly.value
      rfb.qualityLevel = 6
      rfb.compressionLevel = 2
      startTimer(g, vncTexts.noHandshake)
      handleClientEvents(rfb, g)
    } catch (error) {
      if (current()) await failVnc(errorText(error, vncTexts.failed))
    }
  }

  /** "Logg inn": sends only the requested fields; the password field is emptied at once. */
  function sendVncCredentials(): void {
    if (!client) return
    const credentials: VncCredentials = {}
    if (credentialTypes.value.includes('password')) credentials.password = password.value
    if (credentialTypes.value.includes('username')) credentials.username = username.value
    if (credentialTypes.value.includes('target')) credentials.target = credentialTarget.value
    client.sendCredentials(credentials)
    password.value = ''
    status.value = 'connecting'
    startTimer(vncGeneration, vncTexts.noLoginAnswer)
  }

  /** "Bekreft identitet". */
  function approveVncServer(): void {
    closeIdentityDialog()
    client?.approveServer()
    startTimer(vncGeneration, vncTexts.notConnectedAfterApproval)
  }

  async function toggleVncFullscreen(): Promise<void> {
    try {
      if (document.fullscreenElement) await document.exitFullscreen()
      else {
        const card = elements.card.value
        if (!card?.requestFullscreen) throw new Error('no full screen')
        await card.requestFullscreen()
      }
    } catch {
      errorMessage.value = vncTexts.fullscreenRefused
    }
  }

  function saveVncShortcuts(list: VncShortcut[]): boolean {
    try {
      window.localStorage.setItem(VNC_SHORTCUTS_KEY, JSON.stringify(list))
    } catch {
      saveMessage.value = vncTexts.storageRefused
      return false
    }
    savedShortcuts.value = list
    saveMessage.value = ''
    return true
  }

  /** Submit of the save form: the manual address under the typed profile and name. */
  function addVncShortcut(): void {
    const ip = manualIp.value.trim()
    const port = Number(manualPort.value === '' ? 0 : manualPort.value)
    if (!saveProfile.value.trim() || !saveName.value.trim() || !isValidVncIpv4(ip) || !isValidVncPort(port)) {
      saveMessage.value = vncTexts.saveIncomplete
      return
    }
    const shortcut = newVncShortcut(saveProfile.value, saveName.value, ip, port)
    if (!saveVncShortcuts([...savedShortcuts.value, shortcut])) return
    selectedProfile.value = shortcut.profile
    // The profile watcher would clear these on the next flush as well; now, so the form reads right at once.
    search.value = ''
    saveFormOpen.value = false
    saveName.value = ''
  }

  function removeVncShortcut(id: string): void {
    saveVncShortcuts(savedShortcuts.value.filter((s) => s.id !== id))
  }

  return {
    status,
    selectedProfile,
    search,
    manualIp,
    manualPort,
    saveFormOpen,
    saveProfile,
    saveName,
    saveMessage,
    connectionName,
    connectionTarget,
    errorMessage,
    viewOnly,
    fitToWindow,
    credentialTypes,
    username,
    password,
    credentialTarget,
    fingerprint,
    savedShortcuts,
    busy,
    active,
    profiles,
    shownShortcuts,
    connectVnc,
    teardownVnc,
    failVnc,
    sendVncCredentials,
    approveVncServer,
    toggleVncFullscreen,
    addVncShortcut,
    removeVncShortcut,
  }
}
