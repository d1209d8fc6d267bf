// The fleet map on "/kart" against the program in serve mode and the stand-in (tiles from its loopback fixture):
// the own fleet's arrows appear, a ship moved by the next poll glides to its new place over about 9 s, the address's
// shipId focuses a ship with the yellow arrow and its label (and a ship without a position says so), a name holding
// "<b>" shows literally, and the all-ships switch with its 24-hour filter and warning. Screenshots at 1400 and 500 px
// go to <build>/e2e-screenshots.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { control, createUser, setShipSettings, type TestUser } from '../support/standin'
import { screenshot } from '../support/screenshot'
import { FLEET_SIZE, fleetRows } from '../standin/areas/ships'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const fleet = fleetRows(Date.now())
const rowOf = (id: number) => fleet.find((row) => row.ship_id === id)!

async function openMap(user: TestUser, route = '/kart', width = 1400) {
  const { page, context } = await suite.openSignedIn({ user, width, route })
  await expect.poll(() => page.locator('.zelmo-ship-marker').count(), { timeout: scaled(30_000) }).toBeGreaterThan(0)
  return { page, context }
}

const polls = (email: string) =>
  control<{ polls: number; stepsLeft: number }>(`/ship-position?email=${encodeURIComponent(email)}`)

/** The centre of a ship's arrow on the screen, found by its accessible name. */
async function arrowCentre(page: Page, name: string): Promise<{ x: number; y: number } | null> {
  const box = await page.locator(`.zelmo-ship-marker[aria-label="${name}"]`).boundingBox()
  return box && { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

async function shoot(page: Page, name: string): Promise<void> {
  await screenshot(page, name)
}

describe('the fleet map', () => {
  it(
    'draws the own fleet on the dark layer and glides a moved ship to its new place over about 9 s',
    async () => {
      const user = await createUser()
      const tiles: string[] = []
      const { page, context } = await openMap(user)
      page.on('requestfinished', (request) => {
        if (request.url().includes('/tiles/')) tiles.push(request.url())
      })
      await expect.poll(() => page.locator('.zelmo-ship-marker').count(), { timeout: scaled(15_000) }).toBe(FLEET_SIZE)
      await expect
        .poll(() => page.locator('.fleet-live-count').textContent(), { timeout: scaled(15_000) })
        .toMatch(/^\d+ s$/)
      await page.mouse.move(5, 5)
      await page.locator('.leaflet-control-zoom-in').click()
      await expect.poll(() => tiles.length, { timeout: scaled(15_000) }).toBeGreaterThan(0)
      expect(tiles.every((url) => url.includes('/tiles/dark/'))).toBe(true)
      await page.locator('.leaflet-control-zoom-out').click()
      await page.waitForTimeout(600)

      const ship = rowOf(2)
      const start = await arrowCentre(page, String(ship.name))
      expect(start).not.toBeNull()
      const before = (await polls(user.email)).polls
      await control('/ship-position', {
        email: user.email,
        steps: [
          {
            move: {
              mmsi: ship.mmsi,
              latitude: Number(ship.latitude) + 2,
              longitude: Number(ship.longitude),
            },
          },
        ],
      })
      await expect
        .poll(async () => (await polls(user.email)).polls, { timeout: scaled(15_000) })
        .toBeGreaterThan(before)

      // Sample the arrow every 250 ms until it has stood still for 2 s.
      const samples: { at: number; y: number }[] = []
      const began = Date.now()
      for (;;) {
        const centre = await arrowCentre(page, String(ship.name))
        samples.push({ at: Date.now() - began, y: centre!.y })
        const last = samples.filter((s) => s.at >= samples[samples.length - 1].at - 2000)
        if (samples.length > 12 && Math.abs(last[0].y - last[last.length - 1].y) < 0.5 && last[0].y < start!.y - 30)
          break
        if (Date.now() - began > scaled(25_000)) break
        await page.waitForTimeout(250)
      }
      const end = samples[samples.length - 1].y
      expect(end).toBeLessThan(start!.y - 30)
      const moving = samples.filter((s) => s.y < start!.y - 0.5 && s.y > end + 0.5)
      expect(moving.length).toBeGreaterThan(8)
      const span = moving[moving.length - 1].at - moving[0].at
      expect(span).toBeGreaterThan(5500)
      expect(span).toBeLessThan(11_000)
      // The others stayed put: one arrow still, one arrow per ship.
      expect(await page.locator('.zelmo-ship-marker').count()).toBe(FLEET_SIZE)
      await shoot(page, 'fleet-map-1400.png')
      await context.close()
    },
    scaled(120_000),
  )

  it('focuses the ship of the address with the yellow arrow and its label, and names a ship without position', async () => {
    const user = await createUser()
    const ship = rowOf(4)
    const { page, context } = await openMap(user, '/kart?shipId=4')
    await expect.poll(() => page.locator('.focused-ship-marker').count(), { timeout: scaled(15_000) }).toBe(1)
    const label = page.locator('.focused-ship-tooltip')
    await expect.poll(() => label.textContent()).toContain('Valgt skip')
    expect(await label.textContent()).toContain(String(ship.name))
    expect(await label.locator('a').textContent()).toBe('Åpne skipsside')
    // Its normal arrow is left out, and it sits in the middle of the map at zoom 14.
    expect(await page.locator('.zelmo-ship-marker:not(.focused-ship-marker)').count()).toBe(FLEET_SIZE - 1)
    const map = (await page.locator('.fleet-map').boundingBox())!
    const arrow = (await page.locator('.focused-ship-marker').boundingBox())!
    expect(Math.abs(arrow.x + arrow.width / 2 - (map.x + map.width / 2))).toBeLessThan(3)
    expect(Math.abs(arrow.y + arrow.height / 2 - (map.y + map.height / 2))).toBeLessThan(3)
    await expect
      .poll(() => page.locator('.leaflet-tile[src*="/14/"]').count(), { timeout: scaled(15_000) })
      .toBeGreaterThan(0)

    await label.getByRole('button', { name: 'Skjul etikett' }).click()
    await expect.poll(() => page.locator('.focused-ship-tooltip').count()).toBe(0)
    await page.locator('.focused-ship-marker').click()
    await expect.poll(() => page.locator('.focused-ship-tooltip').count()).toBe(1)

    for (const [id, text] of [
      ['0', null],
      ['abc', null],
      ['3', 'Valgt skip har ingen gyldig posisjon tilgjengelig.'],
    ] as const) {
      await page.evaluate((r) => (location.hash = `#${r}`), `/kart?shipId=${id}`)
      await expect.poll(() => page.locator('.focused-ship-marker').count(), { timeout: scaled(15_000) }).toBe(0)
      await expect.poll(() => page.locator('.zelmo-ship-marker').count()).toBe(FLEET_SIZE)
      if (text) await expect.poll(() => page.locator('.fleet-map-message.is-error').textContent()).toContain(text)
      else expect(await page.locator('.fleet-map-message.is-error').count()).toBe(0)
    }
    await context.close()
  })

  it('shows a name holding <b> literally in its tooltip and label', async () => {
    const user = await createUser()
    const ship = rowOf(9)
    expect(String(ship.name)).toContain('<b>')
    const { page, context } = await openMap(user, `/kart`)
    await page.locator(`.zelmo-ship-marker[aria-label="${ship.name}"]`).hover()
    const tooltip = page.locator('.ship-tooltip')
    await expect.poll(() => tooltip.textContent(), { timeout: scaled(10_000) }).toContain(String(ship.name))
    expect(await tooltip.locator('b b').count()).toBe(0)
    // Zoomed in on the ship, its label shows the name as text too.
    await page.evaluate((r) => (location.hash = `#${r}`), '/kart?shipId=9')
    await expect
      .poll(() => page.locator('.focused-ship-tooltip').textContent(), { timeout: scaled(15_000) })
      .toContain('Valgt skip')
    await page.locator('.focused-ship-tooltip').getByRole('button', { name: 'Fjern valg' }).click()
    await expect.poll(() => page.locator('.focused-ship-marker').count(), { timeout: scaled(15_000) }).toBe(0)
    await expect.poll(() => page.locator('.ship-label-text').count(), { timeout: scaled(15_000) }).toBeGreaterThan(0)
    expect(await page.locator('.ship-label-text').allTextContents()).toContain(String(ship.name))
    await context.close()
  })

  it(
    'switches to every ship with the 24-hour filter, which asks before it is turned off',
    async () => {
      const user = await createUser()
      await setShipSettings(user.email, { positions: 400 })
      const { page, context } = await openMap(user, '/kart', 500)
      await page.getByRole('switch', { name: 'Vis alle skip' }).check()
      const count = page.locator('.fleet-count')
      const shown = async () => Number(((await count.textContent()) ?? '').split(' ')[0])
      await expect.poll(shown, { timeout: scaled(15_000) }).toBeGreaterThan(200)
      expect(await count.textContent()).toMatch(/^\d+ skip med posisjon$/)
      const recent = await shown()
      expect(recent).toBeLessThan(400)
      expect(await page.locator('.fleet-paused').textContent()).toBe('Automatisk oppdatering pauset')

      const filter = page.getByRole('checkbox', { name: 'Posisjon siste 24 timer' })
      await filter.click()
      const dialog = page.getByRole('dialog', { name: 'Vise skip uansett alder på posisjon?' })
      await expect.poll(() => dialog.count()).toBe(1)
      expect(await page.evaluate(() => document.activeElement?.textContent?.trim())).toBe(
        'Avbryt – behold siste 24 timer',
      )
      expect(await filter.isChecked()).toBe(true)
      await shoot(page, 'fleet-map-500-dialog.png')
      await page.keyboard.press('Enter')
      await expect.poll(() => dialog.count()).toBe(0)
      expect(await filter.isChecked()).toBe(true)

      await filter.click()
      await dialog.getByRole('button', { name: 'Ja, vis alle posisjoner' }).click()
      await expect.poll(() => filter.isChecked()).toBe(false)
      await expect.poll(() => count.textContent()).toBe('400 skip med posisjon')
      // Every ship's arrow is drawn on the all-ships canvas, which says how many ships it holds.
      await expect.poll(() => page.locator('canvas.zelmo-ship-canvas').getAttribute('data-ships')).toBe('400')
      expect(await page.locator('.zelmo-ship-marker').count()).toBe(0)

      // Back to the own fleet and out again: the filter is on once more.
      await page.getByRole('switch', { name: 'Vis alle skip' }).uncheck()
      await expect.poll(() => page.locator('.zelmo-ship-marker').count(), { timeout: scaled(15_000) }).toBe(FLEET_SIZE)
      await page.getByRole('switch', { name: 'Vis alle skip' }).check()
      await expect.poll(() => filter.isChecked(), { timeout: scaled(15_000) }).toBe(true)
      await shoot(page, 'fleet-map-500.png')
      await context.close()
    },
    scaled(120_000),
  )
})
