// The ship page and the row editor against the program in serve mode and the stand-in (tiles from its loopback
// fixture): a ship opened from the search with its facts, earlier names, tickets, map marker and comments; pictures
// uploaded with one refused, a main picture, the lightbox paged by keys, and no object URL left after a refresh and
// the tab's close; the editor saving a field as an administrator while another row's edit survives, and refused for
// others. Screenshots at 1400 and 500 px go to <build>/e2e-screenshots.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { goTo, routeOf } from '../support/session'
import { control, createTicket, createUser, setShipSettings } from '../support/standin'
import { screenshot } from '../support/screenshot'
import { shipsOf } from '../standin/areas/ships'
import { samplePhoto } from '../standin/areas/shipMedia'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

/** Register ships of the sample that are in the search's own-fleet list, have a position and earlier names. */
const candidates = shipsOf(240).filter((s) => {
  const id = Number(s.ship_id)
  return id <= 30 && id % 7 !== 6 && id % 7 !== 3 && s.prev_names.length > 0
})

interface Records {
  general: Record<string, unknown>
  po: Record<string, unknown>[]
  audit: Record<string, unknown>[]
  comments: { id: number; kommentar: string }[]
  pictures: { image_id: number; is_primary: boolean; description: string }[]
}
const recordsOf = (shipId: number) => control<Records>(`/ship-media/${shipId}`)

const texts = (page: Page, selector: string) =>
  page
    .locator(selector)
    .allTextContents()
    .then((all) => all.map((t) => t.replace(/\s+/g, ' ').trim()))

async function shoot(page: Page, name: string): Promise<void> {
  await screenshot(page, name)
}

describe('the ship page', () => {
  it('opens a ship from the search with its facts, earlier names, tickets and map, and adds and deletes a comment', async () => {
    const ship = candidates[0]
    const id = Number(ship.ship_id)
    const user = await createUser()
    await setShipSettings(user.email, { ships: 30 })
    await createTicket(user.email, { ship_id: id, short_comment: 'Thruster gir alarm', status: 'WAITING_PARTS' })
    const { page, context } = await suite.openSignedIn({ user: user })
    const tiles: string[] = []
    page.on('requestfinished', (request) => {
      if (request.url().includes('/tiles/street/')) tiles.push(request.url())
    })

    await goTo(page, '/sok/')
    await page.locator('.search-field input').fill(ship.name)
    await page.locator('.ship-card', { hasText: ship.name }).first().click()
    await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).toBe(`/sok/skip/${id}`)
    await expect.poll(() => page.locator('.ship-title').textContent()).toBe(ship.name)

    const records = await recordsOf(id)
    const facts = await texts(page, '.facts div')
    expect(facts).toContain(`Byggeår${records.general.build_year}`)
    expect(await texts(page, '.previous-name')).toEqual(ship.prev_names.map((p) => p.name))
    await expect.poll(() => texts(page, '.ticket-row .ticket-title')).toContain('Thruster gir alarm')
    expect(await texts(page, '.ticket-row .ticket-status')).toContain('Venter på deler')

    await page.locator('.leaflet-marker-icon.ship-marker').waitFor({ timeout: scaled(15_000) })
    await expect.poll(() => tiles.length).toBeGreaterThan(0)
    expect(tiles.every((t) => t.startsWith('http://127.0.0.1:18500/tiles/street/7/'))).toBe(true)
    await page.locator('.ship-marker').click()
    await expect.poll(() => page.locator('.leaflet-popup-content b').textContent()).toBe(ship.name)

    // A comment: Ctrl+Enter sends it; the × asks and deletes it.
    const box = page.getByRole('textbox', { name: 'Ny kommentar' })
    await box.fill('   ')
    expect(await page.getByRole('button', { name: 'Send' }).isDisabled()).toBe(true)
    await box.fill('Byttet impeller på styrbord thruster.')
    await box.press('Control+Enter')
    await expect.poll(() => texts(page, '.comment-text')).toContain('Byttet impeller på styrbord thruster.')
    expect(await box.inputValue()).toBe('')
    const added = (await recordsOf(id)).comments.find((c) => c.kommentar.startsWith('Byttet impeller'))
    expect(added).toBeTruthy()
    page.once('dialog', (dialog) => {
      expect(dialog.message()).toBe('Er du sikker på at du vil slette kommentaren?')
      void dialog.accept()
    })
    await page
      .locator('.comment', { hasText: 'Byttet impeller' })
      .getByRole('button', { name: 'Slett kommentar' })
      .click()
    await expect.poll(() => texts(page, '.comment-text')).not.toContain('Byttet impeller på styrbord thruster.')
    expect((await recordsOf(id)).comments.some((c) => c.id === added!.id)).toBe(false)

    await shoot(page, 'ship-page-1400.png')
    await page.setViewportSize({ width: 500, height: 900 })
    await shoot(page, 'ship-page-500.png')
    // By keyboard: a focused ticket row opens its ticket with Enter.
    await page.locator('.ticket-row').first().focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => routeOf(page)).toMatch(/^\/support\/[1-9]\d*$/)
    await context.close()
  })

  it('uploads pictures one by one with one refused, sets a main picture, pages the lightbox, and frees every object URL', async () => {
    const id = candidates[1] ? Number(candidates[1].ship_id) : 9
    const user = await createUser()
    await control('/ship-media', {
      shipId: id,
      refuse: { file: 'to.png', message: 'Bildet er for stort for tjenesten.' },
    })
    const { page, context } = await suite.openSignedIn({
      user,
      beforeLoad: (p) =>
        p.addInitScript(() => {
          const live = new Set<string>()
          const made = URL.createObjectURL.bind(URL)
          const revoke = URL.revokeObjectURL.bind(URL)
          URL.createObjectURL = (blob: Blob | MediaSource) => {
            const url = made(blob)
            live.add(url)
            return url
          }
          URL.revokeObjectURL = (url: string) => {
            live.delete(url)
            revoke(url)
          }
          ;(window as unknown as { liveUrls: Set<string> }).liveUrls = live
        }),
    })
    const liveUrls = () => page.evaluate(() => (window as unknown as { liveUrls: Set<string> }).liveUrls.size)
    await goTo(page, `/sok/skip/${id}`)
    await page.locator('.ship-title').waitFor({ timeout: scaled(15_000) })
    await expect.poll(() => page.locator('.gallery-empty').isVisible()).toBe(true)

    const files = ['en.png', 'to.png', 'tre.png'].map((name, i) => ({
      name,
      mimeType: 'image/png',
      buffer: samplePhoto(500 + i, 6_000),
    }))
    await page.locator('.gallery-chooser').setInputFiles(files)
    await expect
      .poll(() => page.locator('.upload-summary').textContent(), { timeout: scaled(15_000) })
      .toBe('2 bilder lastet opp. 1 feilet.')
    expect(await texts(page, '.upload-message')).toEqual(['Ferdig', 'Bildet er for stort for tjenesten.', 'Ferdig'])
    await expect.poll(() => page.locator('.gallery-tile img').count()).toBe(2)
    expect(await page.locator('.main-picture').textContent()).toContain('Ingen bilder tilgjengelig')

    // The star of the second tile makes it the main picture.
    await page.locator('.gallery-tile').nth(1).getByRole('button', { name: 'Sett som hovedbilde' }).click()
    await expect.poll(() => page.locator('.gallery-tile.primary .tile-badge').textContent()).toBe('Hovedbilde')
    expect((await recordsOf(id)).pictures.map((p) => [p.description, p.is_primary])).toEqual([
      ['en.png', false],
      ['tre.png', true],
    ])
    await page.locator('button.main-picture img').waitFor()

    // The lightbox: opened at the first tile, paged with the arrow keys, closed with Escape.
    await page
      .locator('.gallery-tile')
      .first()
      .click({ position: { x: 20, y: 60 } })
    const counter = () => page.locator('.lightbox-counter').textContent()
    await expect.poll(counter).toBe('1 / 2')
    await page.keyboard.press('ArrowRight')
    await expect.poll(counter).toBe('2 / 2')
    await page.keyboard.press('ArrowRight')
    await expect.poll(counter).toBe('1 / 2')
    await page.keyboard.press('ArrowLeft')
    await expect.poll(counter).toBe('2 / 2')
    await page.keyboard.press('Escape')
    await expect.poll(() => page.locator('.lightbox').count()).toBe(0)

    await expect.poll(liveUrls).toBe(2)
    await page.getByRole('button', { name: 'Oppdater siden' }).click()
    await expect.poll(() => page.getByRole('button', { name: 'Oppdater siden' }).isDisabled()).toBe(false)
    await page.locator('.gallery-tile img').nth(1).waitFor()
    expect(await liveUrls()).toBe(2)
    await page.locator('.workspace-tab-close').last().click()
    await expect.poll(() => page.locator('.ship-title').count()).toBe(0)
    await expect.poll(liveUrls).toBe(0)
    await context.close()
  })
})

describe('the row editor', () => {
  it('saves a changed field as an administrator and keeps the unsaved edit of another sales-order row', async () => {
    // A ship with at least two sales orders, not used by the other tests.
    let id = 0
    for (const candidate of candidates.slice(2)) {
      if ((await recordsOf(Number(candidate.ship_id))).po.length >= 2) {
        id = Number(candidate.ship_id)
        break
      }
    }
    expect(id).toBeGreaterThan(0)
    const before = await recordsOf(id)
    const admin = await createUser({ admin: true })
    const { page, context } = await suite.openSignedIn({ user: admin })
    await goTo(page, `/sok/skip/${id}/superredigering`)
    await page.getByRole('tab', { name: 'Generelt' }).waitFor({ timeout: scaled(15_000) })

    const design = page.locator('#general-design')
    await design.fill('ZC 99 Ny')
    const shown = String(before.general.design ?? 'NULL')
    await expect
      .poll(() => page.locator('.record-field.changed .change-line').textContent())
      .toMatch(new RegExp(`${shown}\\s*→\\s*ZC 99 Ny`))

    // Two sales-order rows edited; the first is saved, the second's edit must survive the reload.
    await page.getByRole('tab', { name: /Salgsordre/ }).click()
    const rows = page.locator('.po-row')
    expect(await rows.count()).toBeGreaterThanOrEqual(2)
    await page.locator('.po-new-row').getByRole('textbox', { name: 'Kunde' }).fill('Ulagret kunde AS')
    await rows.nth(1).getByRole('textbox', { name: 'Kommentar' }).fill('Ulagret kommentar')
    await rows.first().getByRole('textbox', { name: 'PO' }).fill('PO-lagret')
    await rows.first().getByRole('button', { name: 'Lagre' }).click()
    await expect.poll(async () => (await recordsOf(id)).po[0].po).toBe('PO-lagret')
    await expect.poll(() => rows.first().getAttribute('class')).not.toContain('changed')
    expect(await rows.nth(1).getByRole('textbox', { name: 'Kommentar' }).inputValue()).toBe('Ulagret kommentar')
    expect(await rows.nth(1).getAttribute('class')).toContain('changed')
    expect((await recordsOf(id)).po[1].comment).toBe(before.po[1].comment)
    expect(await page.locator('.po-new-row').getByRole('textbox', { name: 'Kunde' }).inputValue()).toBe(
      'Ulagret kunde AS',
    )
    // The general record's edit survived too; now it is saved.
    await page.getByRole('tab', { name: 'Generelt' }).click()
    expect(await page.locator('#general-design').inputValue()).toBe('ZC 99 Ny')
    await page.getByRole('button', { name: 'Lagre endringer' }).click()
    await expect.poll(async () => (await recordsOf(id)).general.design).toBe('ZC 99 Ny')
    await expect.poll(() => page.locator('.record-field.changed').count()).toBe(0)
    await shoot(page, 'ship-editor-1400.png')
    await context.close()
  })

  it('is refused for a user without administrator rights: sent to sign-in, nothing written', async () => {
    const id = candidates[0] ? Number(candidates[0].ship_id) : 2
    const user = await createUser()
    const before = await recordsOf(id)
    const { page, context } = await suite.openSignedIn({ user: user })
    await goTo(page, `/sok/skip/${id}/superredigering`)
    await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).toMatch(/^\/login\?redirect=/)
    expect(await recordsOf(id)).toEqual(before)
    await context.close()
  })
})
