import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'

const host = vi.hoisted(() => ({
  getAppVersion: vi.fn(),
  checkForAppUpdate: vi.fn(),
  downloadAndInstallUpdate: vi.fn(),
  fetchVersionReply: vi.fn(),
  postClientReport: vi.fn(),
}))
vi.mock('@/host/app', () => ({ getAppVersion: host.getAppVersion }))
vi.mock('@/host/updater', () => ({
  checkForAppUpdate: host.checkForAppUpdate,
  downloadAndInstallUpdate: host.downloadAndInstallUpdate,
}))
vi.mock('@/features/updates/versionApi', () => ({
  fetchVersionReply: host.fetchVersionReply,
  postClientReport: host.postClientReport,
}))

import { useVersionArea } from '@/features/updates/useVersionArea'
import VersionBadge from '@/features/updates/VersionBadge.vue'
import { invoke, seamAccess } from '@/host/seam'

beforeEach(() => {
  vi.clearAllMocks()
  vi.spyOn(console, 'error').mockImplementation(() => undefined)
  vi.spyOn(console, 'warn').mockImplementation(() => undefined)
  host.getAppVersion.mockResolvedValue('1.8.0')
  host.fetchVersionReply.mockResolvedValue({
    success: true,
    isAdmin: true,
    data: { latest_version: '1.9.0', minimum_version: '' },
  })
  host.postClientReport.mockResolvedValue(undefined)
})

describe('version area', () => {
  it('reads "Oppdatert" with a muted dot before the first updater check, and "–" until the version is known', () => {
    const area = useVersionArea()
    expect(area.statusLine.value).toBe('Oppdatert')
    expect(area.state.versionStatus).toBe('checking')
    expect(area.state.installedVersion).toBe('')
  })

  it('takes the updater’s word over the record, and reports the installed version', async () => {
    host.checkForAppUpdate.mockResolvedValue(null)
    const area = useVersionArea()
    await area.refreshVersionInfo()
    expect(area.state.versionStatus).toBe('current')
    expect(area.state.latestVersion).toBe('1.9.0')
    expect(area.state.offeredUpdate).toBeNull()
    expect(area.state.isAdmin).toBe(true)
    expect(host.postClientReport).toHaveBeenCalledWith('1.8.0')
  })

  it('falls back to "utvikling" when the shell gives no version', async () => {
    host.getAppVersion.mockRejectedValue('nei')
    host.checkForAppUpdate.mockResolvedValue(null)
    const area = useVersionArea()
    await area.refreshVersionInfo()
    expect(area.state.installedVersion).toBe('utvikling')
    expect(host.postClientReport).toHaveBeenCalledWith('utvikling')
  })

  it('a tab the program refused (no launch key) shows no "utvikling"', async () => {
    sessionStorage.clear()
    // In serve mode without a key the real seam refuses at once and says so.
    host.getAppVersion.mockImplementation(() => invoke('plugin:app|version'))
    host.checkForAppUpdate.mockResolvedValue(null)
    const area = useVersionArea()
    await area.refreshVersionInfo()
    expect(seamAccess.value).toBe('refused-missing')
    expect(area.state.installedVersion).toBe('')
  })

  it('a failed check keeps its reason when the dialog opens; an earlier install failure does not linger', async () => {
    host.checkForAppUpdate.mockRejectedValue(new Error("Couldn't resolve host name"))
    const area = useVersionArea()
    await area.refreshVersionInfo()
    expect(area.state.versionStatus).toBe('error')
    expect(area.statusLine.value).toBe('Kunne ikke kontrollere oppdatering')
    area.openDialog()
    expect(area.state.updateError).toBe("Couldn't resolve host name")
    // The library's English comes only after a Norwegian sentence.
    expect(area.updateErrorText.value).toBe(
      "Kunne ikke kontrollere om en nyere versjon finnes. Årsak: Couldn't resolve host name",
    )
    expect(area.statusLine.value).toBe('Kunne ikke kontrollere oppdatering')

    host.checkForAppUpdate.mockResolvedValue({ version: '1.9.0', currentVersion: '1.8.0', date: null, body: null })
    host.downloadAndInstallUpdate.mockRejectedValue(new Error('Signaturen passer ikke.'))
    area.closeDialog()
    await area.refreshVersionInfo()
    await area.installUpdate()
    expect(area.state.updateError).toBe('Signaturen passer ikke.')
    area.closeDialog()
    area.openDialog()
    expect(area.state.updateError).toBe('')
    expect(area.statusLine.value).toBe('Versjon 1.9.0 tilgjengelig')
  })

  it('counts progress, never past 100 %, and words a failed install as an install failure', async () => {
    host.checkForAppUpdate.mockResolvedValue({ version: '1.9.0', currentVersion: '1.8.0', date: null, body: null })
    const area = useVersionArea()
    await area.refreshVersionInfo()
    expect(area.statusLine.value).toBe('Versjon 1.9.0 tilgjengelig')
    let percents: number[] = []
    host.downloadAndInstallUpdate.mockImplementation(async (onProgress: (m: unknown) => void) => {
      onProgress({ event: 'Started', data: { contentLength: 100 } })
      onProgress({ event: 'Progress', data: { chunkLength: 60 } })
      percents.push(area.state.installPercent)
      onProgress({ event: 'Progress', data: { chunkLength: 60 } })
      percents.push(area.state.installPercent)
      throw new Error('Signaturen passer ikke til den nedlastede filen.')
    })
    await area.installUpdate()
    expect(percents).toEqual([60, 100])
    expect(area.state.updateError).toBe('Signaturen passer ikke til den nedlastede filen.')
    expect(area.updateErrorText.value).toBe(
      'Kunne ikke installere oppdateringen. Årsak: Signaturen passer ikke til den nedlastede filen.',
    )
    expect(area.statusLine.value).toBe('Oppdateringen feilet')
    expect(area.state.versionStatus).toBe('outdated')
    expect(area.state.offeredUpdate?.version).toBe('1.9.0')

    percents = []
    host.downloadAndInstallUpdate.mockImplementation(async (onProgress: (m: unknown) => void) => {
      onProgress({ event: 'Started', data: {} })
      onProgress({ event: 'Progress', data: { chunkLength: 60 } })
      percents.push(area.state.installPercent)
      onProgress({ event: 'Finished', data: {} })
      percents.push(area.state.installPercent)
      throw 'tekst'
    })
    await area.installUpdate()
    expect(percents).toEqual([0, 100])
    expect(area.state.updateError).toBe('Kunne ikke installere oppdateringen.')
    expect(area.updateErrorText.value).toBe('Kunne ikke installere oppdateringen.')
  })
})

let badge: VueWrapper

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')
const opener = () => badge.get<HTMLButtonElement>('button.version-open').element
const press = (key: string, shiftKey = false) =>
  (document.activeElement ?? document.body).dispatchEvent(
    new KeyboardEvent('keydown', { key, shiftKey, bubbles: true }),
  )
const buttonsInDialog = () => [...dialog()!.querySelectorAll<HTMLButtonElement>('button:not([disabled])')]

async function openDialog(): Promise<void> {
  opener().focus()
  opener().click()
  await flushPromises()
}

// The dialog's keyboard rules, on the badge as the sidebar shows it: focus moves into the dialog, Tab and
// Shift+Tab stay inside, Escape closes it (not while an install runs), and focus goes back to the badge.
describe('version dialog keyboard', () => {
  beforeEach(async () => {
    host.checkForAppUpdate.mockResolvedValue({ version: '1.9.0', currentVersion: '1.8.0', date: null, body: null })
    badge = mount(VersionBadge, { attachTo: document.body })
    await flushPromises()
  })
  afterEach(() => {
    badge.unmount()
    document.body.innerHTML = ''
  })

  it('takes focus, keeps Tab and Shift+Tab inside, closes on Escape and gives focus back', async () => {
    await openDialog()
    const buttons = buttonsInDialog()
    // ×, Lukk and the update button.
    expect(buttons.map((b) => b.textContent?.trim())).toEqual(['×', 'Lukk', 'Oppdater til 1.9.0'])
    expect(document.activeElement).toBe(buttons[0])

    buttons.at(-1)!.focus()
    press('Tab')
    expect(document.activeElement).toBe(buttons[0])
    press('Tab', true)
    expect(document.activeElement).toBe(buttons.at(-1))

    press('Escape')
    await flushPromises()
    expect(dialog()).toBeNull()
    expect(document.activeElement).toBe(opener())
  })

  it('stays open on Escape while an install runs', async () => {
    let finish!: () => void
    host.downloadAndInstallUpdate.mockImplementation(() => new Promise<void>((resolve) => (finish = resolve)))
    await openDialog()
    buttonsInDialog().at(-1)!.click()
    await flushPromises()
    press('Escape')
    await flushPromises()
    expect(dialog()).not.toBeNull()
    finish()
    await flushPromises()
    press('Escape')
    await flushPromises()
    expect(dialog()).toBeNull()
  })
})
