// The GNSS compass guide: tab paging without wrap, the missing screenshot and the full-screen view (keys only while
// open and in front, backdrop-only close, placed over the window only while the tab is in front, the body's scroll
// lock given back), and the downloads without an address.
import { afterEach, describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import type { VueWrapper } from '@vue/test-utils'
import GpsSetupView from '@/features/service/GpsSetupView.vue'
import { downloadTypeLabel, hasDownloadUrl, setupTabs, useSetupTabs } from '@/features/service/gpsSetup'
import { mountPage, type MountedPage } from '../products/mountPage'

const key = (k: string) => window.dispatchEvent(new KeyboardEvent('keydown', { key: k }))

describe('the set-up tabs', () => {
  it('page from 1 / 18 to 18 / 18 without wrapping, and every change tries the screenshot again', () => {
    const tabs = useSetupTabs()
    expect([tabs.counter.value, tabs.isFirst.value, tabs.isLast.value]).toEqual(['1 / 18', true, false])
    tabs.showPreviousTab()
    expect(tabs.activeTabId.value).toBe('position')
    for (let i = 0; i < 30; i++) {
      tabs.imageMissing.value = true
      tabs.showNextTab()
      if (i < 17) expect(tabs.imageMissing.value).toBe(false)
    }
    expect([tabs.counter.value, tabs.activeTabId.value, tabs.isLast.value]).toEqual(['18 / 18', 'about', true])
    tabs.imageMissing.value = true
    tabs.selectSetupTab('about')
    expect(tabs.imageMissing.value).toBe(false)
    tabs.showPreviousTab()
    expect(tabs.activeTabId.value).toBe('ntrip')
  })

  it('open the full-screen view only with a screenshot, and take keys only while it is open and the tab active', () => {
    const tabs = useSetupTabs()
    const press = (k: string, active = true) => tabs.handleKeydown(new KeyboardEvent('keydown', { key: k }), active)
    press('ArrowRight')
    expect(tabs.activeTabId.value).toBe('position')
    tabs.imageMissing.value = true
    tabs.openLightbox()
    expect(tabs.lightboxOpen.value).toBe(false)
    tabs.imageMissing.value = false
    tabs.openLightbox()
    press('ArrowRight', false)
    expect(tabs.activeTabId.value).toBe('position')
    press('ArrowRight')
    press('ArrowRight')
    press('ArrowLeft')
    expect(tabs.activeTabId.value).toBe('satellites')
    press('Escape', false)
    expect(tabs.lightboxOpen.value).toBe(true)
    press('Escape')
    expect(tabs.lightboxOpen.value).toBe(false)
  })

  it('write SBAS relative to the document and label the download types', () => {
    expect(setupTabs.find((t) => t.id === 'sbas')?.image).toBe('../../../images/pronav-v200s/setup/sbas.png')
    expect(setupTabs.filter((t) => t.image.startsWith('/images/pronav-v200s/setup/'))).toHaveLength(17)
    expect(['software', 'driver', 'parameter', 'manual', 'other', 'zip'].map(downloadTypeLabel)).toEqual([
      'Programvare',
      'Driver',
      'Parameterfil',
      'Manual',
      'Fil',
      '',
    ])
    expect([
      hasDownloadUrl({ url: '' }),
      hasDownloadUrl({ url: '#' }),
      hasDownloadUrl({ url: '/downloads/a.zip' }),
    ]).toEqual([false, false, true])
  })
})

describe('the page', () => {
  let mounted: MountedPage | undefined
  afterEach(() => {
    mounted?.page.unmount()
    mounted = undefined
    document.body.style.overflow = ''
  })

  const lightbox = () => document.querySelector('.gps-lightbox')
  const shot = (page: VueWrapper) => page.find('.gps-shot')
  /** The view is drawn over the window: in the document, outside the page. */
  const inWindow = (page: VueWrapper) => !!lightbox() && !page.element.contains(lightbox())

  it('shows the missing box with the address as written, and the next tab recovers', async () => {
    mounted = mountPage(GpsSetupView)
    const { page } = mounted
    expect(document.title).toBe('ProNav V200S – ZELMO Intern')
    expect(page.findAll('.gps-shot')).toHaveLength(1)
    for (let i = 0; i < 7; i++) await page.findAll('.gps-view-actions button')[1].trigger('click')
    expect(page.find('.gps-counter').text()).toBe('8 / 18')
    await shot(page).trigger('error')
    expect(page.find('.gps-missing code').text()).toBe('../../../images/pronav-v200s/setup/sbas.png')
    expect(page.find('.gps-fullscreen').attributes('disabled')).toBeDefined()
    await page.find('.gps-fullscreen').trigger('click')
    expect(lightbox()).toBeNull()
    await page.find('[title="Neste fane"]').trigger('click')
    expect(page.find('.gps-missing').exists()).toBe(false)
    expect(shot(page).attributes('src')).toBe('/images/pronav-v200s/setup/hdg-status.png')
    expect(page.findAll('.gps-download-missing')).toHaveLength(0)
    expect(page.findAll('a.gps-download-button').map((a) => [a.text(), a.attributes('href')])).toEqual([
      ['⤓ Last ned', '/downloads/PocketMax4_4.0.0.2.zip'],
      [
        '⤓ Last ned',
        '/downloads/moxa-uport-1100-series-windows-11-and-windows-server-2022-whql-certified-driver-v4.3.zip',
      ],
    ])
  })

  it('closes the full-screen view only from the backdrop, follows the tab and gives the body back', async () => {
    mounted = mountPage(GpsSetupView)
    const { page, active } = mounted
    await shot(page).trigger('click')
    expect(inWindow(page)).toBe(true)
    expect(document.body.style.overflow).toBe('hidden')
    for (const inside of ['.gps-lightbox-head', '.gps-lightbox-area img', '.gps-lightbox-area']) {
      ;(document.querySelector(inside) as HTMLElement).click()
      await nextTick()
      expect(lightbox(), inside).not.toBeNull()
    }
    key('ArrowRight')
    await nextTick()
    expect(document.querySelector('.gps-lightbox-head strong')?.textContent).toBe('Satellites')

    // Another tab in front: the view stays open inside the page, ignores keys and lets go of the body.
    active.value = false
    await nextTick()
    expect(inWindow(page)).toBe(false)
    expect(page.find('.gps-lightbox').exists()).toBe(true)
    expect(document.body.style.overflow).toBe('')
    key('Escape')
    await nextTick()
    expect(page.find('.gps-lightbox').exists()).toBe(true)
    active.value = true
    await nextTick()
    expect(inWindow(page)).toBe(true)
    ;(lightbox() as HTMLElement).click()
    await nextTick()
    expect(lightbox()).toBeNull()
    expect(document.body.style.overflow).toBe('')

    await shot(page).trigger('click')
    expect(document.body.style.overflow).toBe('hidden')
    page.unmount()
    mounted = undefined
    expect(document.body.style.overflow).toBe('')
  })
})
