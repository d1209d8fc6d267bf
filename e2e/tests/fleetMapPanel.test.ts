// The fleet map's tools against the program in serve mode and the stand-in: a click on an arrow opens the side
// panel, whose past track draws and plays to the newest point; the manual position form refuses decimal commas,
// saves, and moves the arrow at once; the search flies to a ship; "Kopier MMSI" copies (or shows the prompt when
// the clipboard refuses); Escape closes the menu before the panel; every ship's arrows, drawn on one canvas, answer
// hover, click and right-click like markers. Screenshots go to <build>/e2e-screenshots.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { overflowing } from '../support/layout'
import { control, createUser, setShipSettings, type TestUser } from '../support/standin'
import { screenshot } from '../support/screenshot'
import { FLEET_SIZE, fleetRows } from '../standin/areas/ships'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const fleet = fleetRows(Date.now())
const rowOf = (id: number) => fleet.find((row) => row.ship_id === id)!

interface TrackRecord {
  trackRequests: { mmsi: unknown; hours: unknown; days: unknown }[]
  positions: Record<string, unknown>[]
}
const trackRecordOf = (email: string) => control<TrackRecord>(`/ship-track?email=${encodeURIComponent(email)}`)

async function openMap(user: TestUser, width = 1400, permissions: string[] = []) {
  const { page, context } = await suite.openSignedIn({
    user,
    width,
    beforeLoad: async (_page, context) => {
      if (permissions.length)
        await context.grantPermissions(permissions, { origin: new URL(suite.program.startUrl).origin })
    },
    route: '/kart',
  })
  await expect.poll(() => page.locator('.zelmo-ship-marker').count(), { timeout: scaled(30_000) }).toBe(FLEET_SIZE)
  return { page, context }
}

const arrow = (page: Page, id: number) => page.locator(`.zelmo-ship-marker[aria-label="${rowOf(id).name}"]`)

async function centreOf(page: Page, selector: string): Promise<{ x: number; y: number }> {
  const box = (await page.locator(selector).first().boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

async function shoot(page: Page, name: string): Promise<void> {
  await screenshot(page, name)
}

/** Waits, on a busy machine, for what appears late. */
const poll = <T>(read: () => T | Promise<T>) => expect.poll(read, { timeout: scaled(10_000) })

const detail = (page: Page, label: string) =>
  page.locator('.ship-panel-details > div', { has: page.locator(`dt:text-is("${label}")`) }).locator('dd')

describe('the fleet map tools', () => {
  it(
    'opens the panel on a click, and plays the past track to the newest point',
    async () => {
      const user = await createUser()
      const ship = rowOf(2)
      const { page, context } = await openMap(user)
      await arrow(page, 2).click()
      const panel = page.locator('.ship-map-panel')
      await expect.poll(() => panel.locator('h2').textContent(), { timeout: scaled(10_000) }).toBe(ship.name)
      expect(await detail(page, 'Hastighet').textContent()).toBe(`${Number(ship.speedOverGround).toFixed(1)} knop`)
      expect(await detail(page, 'MMSI').textContent()).toBe(String(ship.mmsi))
      // The ship's record arrives after the panel opened.
      await expect
        .poll(() => detail(page, 'Dimensjoner').textContent(), { timeout: scaled(10_000) })
        .toMatch(/^\d[\d.]* × /)
      await shoot(page, 'fleet-map-panel-1400.png')

      // At 500 px the values stay whole (under their labels), the footer buttons are in view without scrolling the
      // panel, and the live countdown stays inside its card.
      await page.setViewportSize({ width: 500, height: 700 })
      await page.waitForTimeout(300)
      await shoot(page, 'fleet-map-panel-500.png')
      expect(await overflowing(page, '.ship-map-panel')).toEqual([])
      expect(await overflowing(page, '.fleet-controls')).toEqual([])
      const foot = (await panel.locator('.ship-panel-foot').boundingBox())!
      const box = (await panel.boundingBox())!
      expect(foot.y + foot.height).toBeLessThanOrEqual(box.y + box.height + 1)
      await page.setViewportSize({ width: 1400, height: 900 })

      await panel.getByRole('button', { name: 'Vis historisk rute' }).click()
      const counter = panel.locator('.ship-track-counter')
      await expect.poll(() => counter.textContent(), { timeout: scaled(10_000) }).toBe('1 / 48')
      expect((await trackRecordOf(user.email)).trackRequests).toEqual([{ mmsi: ship.mmsi, hours: 12, days: 1 }])
      await poll(() => page.locator('.zelmo-track-marker').count()).toBe(1)

      await panel.getByRole('button', { name: '50×' }).click()
      await panel.getByRole('button', { name: 'Spill av' }).click()
      await expect.poll(() => counter.textContent(), { timeout: scaled(15_000) }).toBe('48 / 48')
      await poll(() => panel.locator('.ship-track-play').textContent()).toContain('Spill av')
      // The newest point is the ship's present place: the playback arrow sits on the ship's arrow.
      await page.waitForTimeout(600)
      const track = await centreOf(page, '.zelmo-track-marker')
      const own = await centreOf(page, `.zelmo-ship-marker[aria-label="${ship.name}"]`)
      expect(Math.hypot(track.x - own.x, track.y - own.y)).toBeLessThan(2)
      await shoot(page, 'fleet-map-track-1400.png')

      // A shorter span reloads on release; back to the details removes the track.
      const slider = panel.locator('.ship-track-slider')
      await slider.focus()
      await page.keyboard.press('Home')
      await poll(() => panel.locator('.ship-track-span').textContent()).toBe('30 min')
      await poll(async () => (await trackRecordOf(user.email)).trackRequests.at(-1)).toEqual({
        mmsi: ship.mmsi,
        hours: 0.5,
        days: 1,
      })
      await panel.getByRole('button', { name: 'Tilbake til skipsinfo' }).click()
      await poll(() => page.locator('.zelmo-track-marker').count()).toBe(0)
      await context.close()
    },
    scaled(150_000),
  )

  it(
    'saves a manual position and moves the arrow at once',
    async () => {
      const user = await createUser()
      const ship = rowOf(3)
      const target = rowOf(5)
      const { page, context } = await openMap(user)
      await arrow(page, 3).click({ button: 'right' })
      const menu = page.getByRole('menu')
      await poll(() => menu.count()).toBe(1)
      await menu.getByRole('menuitem', { name: 'Oppdater posisjon' }).click()
      const form = page.getByRole('dialog', { name: 'Oppdater posisjon' })
      await poll(() => form.count()).toBe(1)
      expect(await form.locator('.position-coordinates').inputValue()).toBe(`${ship.latitude}, ${ship.longitude}`)
      expect(await form.locator('.position-heading').inputValue()).toBe(String(ship.trueHeading))

      await form.locator('.position-coordinates').fill('64,5, 11,2')
      await form.locator('.position-coordinates').press('Enter')
      await poll(() => form.getByRole('alert').textContent()).toBe(
        'Bruk punktum som desimaltegn. Eksempel: 64.84739, 11.26992',
      )
      await form.locator('.position-heading').fill('361')
      await form.locator('.position-coordinates').fill('64.5 11.2')
      await form.getByRole('button', { name: 'Lagre posisjon' }).click()
      await poll(() => form.getByRole('alert').textContent()).toBe('Heading må være mellom 0 og 360.')
      expect((await trackRecordOf(user.email)).positions).toEqual([])
      await shoot(page, 'fleet-map-position-1400.png')

      // Onto ship 5's place, so its arrow shows where the moved one must stand.
      await form.locator('.position-coordinates').fill(`${target.latitude}, ${target.longitude}`)
      await form.locator('.position-heading').fill('90')
      await form.locator('.position-time').fill('2026-08-06 07:45:00')
      await form.getByRole('button', { name: 'Lagre posisjon' }).click()
      await expect.poll(() => form.count(), { timeout: scaled(10_000) }).toBe(0)
      const moved = await centreOf(page, `.zelmo-ship-marker[aria-label="${ship.name}"]`)
      const beside = await centreOf(page, `.zelmo-ship-marker[aria-label="${target.name}"]`)
      expect(Math.hypot(moved.x - beside.x, moved.y - beside.y)).toBeLessThan(1)
      const html = await arrow(page, 3).innerHTML()
      expect(html).toContain('rotate(90deg)')
      expect(html).toContain('#00e9a3')
      expect((await trackRecordOf(user.email)).positions).toEqual([
        {
          mmsi: ship.mmsi,
          latitude: target.latitude,
          longitude: target.longitude,
          trueHeading: 90,
          msgtime: '2026-08-06 07:45:00',
        },
      ])
      await context.close()
    },
    scaled(150_000),
  )

  it('flies to a ship chosen in the search', async () => {
    const user = await createUser()
    const { page, context } = await openMap(user, 500)
    const box = page.getByRole('combobox', { name: 'Søk etter skip' })
    // The whole text is one pattern, its blank included, and "ø" finds "Oe".
    await box.fill('storm ø')
    const options = page.getByRole('option')
    await poll(() => options.allTextContents()).toEqual([expect.stringContaining('Storm Oest')])
    await shoot(page, 'fleet-map-search-500.png')
    await options.click()
    expect(await box.inputValue()).toBe('')
    await poll(() => options.count()).toBe(0)
    await expect
      .poll(() => page.locator('.leaflet-tile[src*="/12/"]').count(), { timeout: scaled(15_000) })
      .toBeGreaterThan(0)
    // The map flies there: the ship ends in the middle.
    const offCentre = async () => {
      const map = await centreOf(page, '.fleet-map')
      const ship = await centreOf(page, `.zelmo-ship-marker[aria-label="Storm Oest"]`)
      return Math.hypot(ship.x - map.x, ship.y - map.y)
    }
    await poll(offCentre).toBeLessThan(3)
    await context.close()
  })

  it(
    'shows the tooltip, opens the panel and the menu from an arrow on the all-ships canvas',
    async () => {
      const user = await createUser()
      await setShipSettings(user.email, { positions: 400 })
      const { page, context } = await openMap(user)
      await page.getByRole('switch', { name: 'Vis alle skip' }).check()
      const canvas = page.locator('canvas.zelmo-ship-canvas')
      await expect.poll(() => canvas.getAttribute('data-ships'), { timeout: scaled(15_000) }).toMatch(/^[1-9]\d*$/)
      // Fly to the first ship the search finds: its arrow is then at the map's centre.
      await page.getByRole('combobox', { name: 'Søk etter skip' }).fill('a')
      const first = page.getByRole('option').first()
      await poll(() => first.count()).toBe(1)
      const name = (await first.locator('strong').textContent())!
      const mmsi = (await first.locator('small').textContent())!.replace('MMSI ', '')
      await first.click()
      await expect
        .poll(() => page.locator('.leaflet-tile[src*="/12/"]').count(), { timeout: scaled(15_000) })
        .toBeGreaterThan(0)
      await page.waitForTimeout(2000)
      const centre = await centreOf(page, '.fleet-map')
      await page.mouse.move(centre.x + 30, centre.y + 30)
      await page.mouse.move(centre.x + 2, centre.y)
      await poll(() => page.locator('.leaflet-tooltip .ship-tooltip b').textContent()).toBe(name)
      await page.mouse.click(centre.x, centre.y)
      await poll(() => detail(page, 'MMSI').textContent()).toBe(mmsi)
      await page.mouse.click(centre.x, centre.y, { button: 'right' })
      await poll(() => page.getByRole('menu').count()).toBe(1)
      await shoot(page, 'fleet-map-all-ships-1400.png')
      await context.close()
    },
    scaled(120_000),
  )

  it('copies the MMSI, falls back to the prompt, and closes the menu before the panel on Escape', async () => {
    const user = await createUser()
    const ship = rowOf(4)
    const { page, context } = await openMap(user, 1400, ['clipboard-read', 'clipboard-write'])
    await arrow(page, 4).click()
    await poll(() => page.locator('.ship-map-panel').count()).toBe(1)
    await arrow(page, 4).click({ button: 'right' })
    const menu = page.getByRole('menu')
    await menu.getByRole('menuitem', { name: 'Kopier MMSI' }).click()
    await poll(() => menu.count()).toBe(0)
    await poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(String(ship.mmsi))

    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('Nei', 'NotAllowedError'))
    })
    const prompts: [string, string][] = []
    page.on('dialog', (dialog) => {
      prompts.push([dialog.message(), dialog.defaultValue()])
      void dialog.dismiss()
    })
    await arrow(page, 4).click({ button: 'right' })
    await menu.getByRole('menuitem', { name: 'Kopier MMSI' }).click()
    await poll(() => prompts).toEqual([['Kopier MMSI:', String(ship.mmsi)]])

    await arrow(page, 4).click({ button: 'right' })
    await poll(() => menu.count()).toBe(1)
    await page.keyboard.press('Escape')
    await poll(() => menu.count()).toBe(0)
    expect(await page.locator('.ship-map-panel').count()).toBe(1)
    await page.keyboard.press('Escape')
    await poll(() => page.locator('.ship-map-panel').count()).toBe(0)
    await context.close()
  })
})
