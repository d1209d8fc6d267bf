// The version dialog's keyboard rules, on the badge as the sidebar shows it: focus moves into the dialog, Tab and
// Shift+Tab stay inside, Escape closes it (not while an install runs), and focus goes back to the badge.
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

import VersionBadge from '@/features/updates/VersionBadge.vue'

let badge: VueWrapper

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')
const opener = () => badge.get<HTMLButtonElement>('button.version-open').element
const press = (key: string, shiftKey = false) =>
  (document.activeElement ?? document.body).dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true }))
const buttonsInDialog = () => [...dialog()!.querySelectorAll<HTMLButtonElement>('button:not([disabled])')]

async function openDialog(): Promise<void> {
  opener().focus()
  opener().click()
  await flushPromises()
}

beforeEach(async () => {
  host.getAppVersion.mockResolvedValue('1.8.0')
  host.fetchVersionReply.mockResolvedValue({ success: true, data: { latest_version: '1.9.0' } })
  host.postClientReport.mockResolvedValue(undefined)
  host.checkForAppUpdate.mockResolvedValue({ version: '1.9.0', currentVersion: '1.8.0', date: null, body: null })
  badge = mount(VersionBadge, { attachTo: document.body })
  await flushPromises()
})
afterEach(() => {
  badge.unmount()
  document.body.innerHTML = ''
})

describe('version dialog keyboard', () => {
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
