// The ticket page's updates thread and the creation form against the program in serve mode and the stand-in: an
// update with a keyboard-picked @mention and two pictures (picked and pasted) shows on top and in "Bilder"; the
// lightbox pages and wraps; edit and delete (no, then yes); a refused picture leaves one update and a retry sends
// only what is missing; a ticket created from a ship's form opens in its own tab and the form's tab closes; a
// dirty form asks before it closes; a refused creation keeps the input.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activePanel, answerNextQuestion, tabTitles } from '../support/session'
import { control, createTicket, createUser, scriptTicketFault, ticketChangesOf } from '../support/standin'
import { solidPng } from '../support/pngFile'
import { takePolicyBreaches } from '../support/policyGuard'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

async function openTicket(page: Page, id: number): Promise<void> {
  await page.evaluate((ticket) => (location.hash = `#/support/${ticket}`), id)
  await expect.poll(() => activePanel(page).locator('.updates-card').count(), { timeout: scaled(15_000) }).toBe(1)
}

const picture = (name: string, colour: [number, number, number]) => ({
  name,
  mimeType: 'image/png',
  buffer: solidPng(colour),
})

/** A paste of one PNG into the focused composer, as the clipboard hands it to the page. */
const pastePicture = (page: Page) =>
  page.evaluate(() => {
    const bytes = Uint8Array.from(
      atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGNgYPgPAAEDAQAIicLsAAAAAElFTkSuQmCC'),
      (c) => c.charCodeAt(0),
    )
    const data = new DataTransfer()
    data.items.add(new File([bytes], 'image.png', { type: 'image/png' }))
    data.items.add('ikke lim inn denne teksten', 'text/plain')
    const area = document.activeElement as HTMLTextAreaElement
    const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true })
    area.dispatchEvent(event)
    return event.defaultPrevented
  })

const storedTicket = (id: number) =>
  control<{ comments: Array<{ id: number; comment: string }>; pictures: number }>(`/tickets/${id}`)

describe('the updates thread', () => {
  it('publishes a mention and two pictures, pages the lightbox, edits, and deletes after asking', async () => {
    const user = await createUser()
    const id = await createTicket(user.email, { short_comment: 'Thruster gir alarm', ship_id: 12 })
    const { page } = await suite.openSignedIn({ user })
    const errors: string[] = []
    page.on('pageerror', (e) => errors.push(String(e)))
    await openTicket(page, id)
    const panel = activePanel(page)
    expect(await panel.locator('.updates-card .empty').textContent()).toBe('Ingen oppdateringer er skrevet ennå.')

    const composer = panel.getByLabel('Skriv en oppdatering')
    await composer.focus()
    await page.keyboard.type('Sjekket kjølevannet, @per')
    await expect.poll(() => panel.getByRole('option').allTextContents()).toEqual(['Per Olsen@per.olsen'])
    await page.keyboard.press('Enter')
    await page.keyboard.type('kan du se på det?')
    expect(await composer.inputValue()).toBe('Sjekket kjølevannet, @per.olsen kan du se på det?')
    expect(await panel.locator('.mention-empty').textContent()).toContain('Ingen personer funnet.')

    await panel
      .getByTestId('picture-picker')
      .setInputFiles([
        picture('kjoler.png', [200, 60, 40]),
        { name: 'rapport.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') },
      ])
    await composer.focus()
    expect(await pastePicture(page)).toBe(true)
    const pendingNames = await panel
      .locator('.pending img')
      .evaluateAll((imgs) => imgs.map((i) => i.getAttribute('alt')))
    expect(pendingNames[0]).toBe('kjoler.png')
    expect(pendingNames[1]).toMatch(/^skjermbilde-\d+-1\.png$/)
    expect(await composer.inputValue()).toBe('Sjekket kjølevannet, @per.olsen kan du se på det?')

    await panel.getByRole('button', { name: 'Publiser' }).click()
    await expect.poll(() => panel.locator('.update').count(), { timeout: scaled(15_000) }).toBe(1)
    const top = panel.locator('.update').first()
    expect(await top.locator('.update-text').textContent()).toBe('Sjekket kjølevannet, @per.olsen kan du se på det?')
    await expect.poll(() => top.locator('.thumb img').count()).toBe(2)
    expect(await panel.locator('.pictures-card .pill').textContent()).toBe('2')
    expect(await top.locator('.own').textContent()).toBe('Din oppdatering')
    expect(await composer.inputValue()).toBe('')
    expect(await panel.locator('.pending li').count()).toBe(0)
    await screenshot(panel.locator('.updates-card'), 'ticket-thread-1400.png')

    // The lightbox pages over all pictures with the arrow keys and wraps around.
    await panel.locator('.pictures-card .grid button').first().click()
    const caption = page.locator('.lightbox .caption strong')
    await expect.poll(() => caption.textContent()).toBe('kjoler.png')
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('hidden')
    await page.keyboard.press('ArrowRight')
    await expect.poll(() => caption.textContent()).toMatch(/^skjermbilde-/)
    await page.keyboard.press('ArrowRight')
    await expect.poll(() => caption.textContent()).toBe('kjoler.png')
    await screenshot(page, 'ticket-lightbox-1400.png')
    await page.keyboard.press('ArrowLeft')
    await expect.poll(() => caption.textContent()).toMatch(/^skjermbilde-/)
    await page.keyboard.press('Escape')
    await expect.poll(() => page.locator('.lightbox').count()).toBe(0)
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('')

    // Edit: the badge "redigert" appears.
    await top.getByRole('button', { name: 'Valg for oppdateringen' }).click()
    await top.getByRole('menuitem', { name: 'Rediger' }).click()
    const editor = top.getByLabel('Rediger kommentar')
    await expect.poll(() => editor.evaluate((el) => el === document.activeElement)).toBe(true)
    await editor.fill('Kjølevannet er sjekket.')
    await top.getByRole('button', { name: 'Lagre' }).click()
    await expect.poll(() => panel.locator('.update .edited').textContent()).toBe('redigert')
    expect(await panel.locator('.update-text').textContent()).toBe('Kjølevannet er sjekket.')

    // Delete: "no" sends nothing and keeps the menu; "yes" removes the update and its pictures.
    const questions = answerNextQuestion(page)
    await panel.getByRole('button', { name: 'Valg for oppdateringen' }).click()
    await panel.getByRole('menuitem', { name: 'Slett' }).click()
    await expect.poll(() => questions).toEqual(['Er du sikker på at du vil slette denne oppdateringen?'])
    expect(await panel.getByRole('menuitem', { name: 'Slett' }).count()).toBe(1)
    expect((await ticketChangesOf(user.email)).filter((c) => c.method === 'DELETE')).toEqual([])
    answerNextQuestion(page, 'accept')
    await panel.getByRole('menuitem', { name: 'Slett' }).click()
    await expect.poll(() => panel.locator('.update').count()).toBe(0)
    expect(await panel.locator('.pictures-card .empty').textContent()).toBe('Ingen bilder lagt til.')
    expect(errors).toEqual([])
    await page.context().close()
  })

  it.each([
    ["an update's menu", 'button[aria-label="Valg for oppdateringen"]', '[role="menu"]'],
    ['the assignee menu', '.assignee-button', '.assignee-menu'],
  ])('%s takes the focus, closes on Escape and gives the focus back to its button', async (_name, opener, menu) => {
    const user = await createUser()
    const id = await createTicket(user.email, { short_comment: 'Alarm på styremaskin', ship_id: 12 })
    const { page } = await suite.openSignedIn({ user })
    await openTicket(page, id)
    const panel = activePanel(page)
    await panel.getByLabel('Skriv en oppdatering').fill('Byttet sikring.')
    await panel.getByRole('button', { name: 'Publiser' }).click()
    // Publishing reloads the ticket and draws the page anew: wait for the update before taking a button of it.
    await expect.poll(() => panel.locator('.update').count(), { timeout: scaled(15_000) }).toBe(1)
    const button = panel.locator(opener)
    const focusOn = (selector: string) => page.evaluate((inside) => !!document.activeElement?.closest(inside), selector)

    await button.focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => focusOn(menu)).toBe(true)
    await page.keyboard.press('Escape')
    await expect.poll(() => panel.locator(menu).count()).toBe(0)
    await expect.poll(() => focusOn(opener)).toBe(true)
    await page.context().close()
  })

  it('the assignee menu keeps its addresses whole when narrow and gives the focus back to its button once the choice is saved', async () => {
    const user = await createUser()
    const id = await createTicket(user.email, { short_comment: 'Alarm på styremaskin', ship_id: 12 })
    const { page } = await suite.openSignedIn({ user })
    await openTicket(page, id)
    const panel = activePanel(page)
    const button = panel.locator('.assignee-button')
    await button.focus()
    await page.keyboard.press('Enter')
    // In the narrow window's side bar every name and address stays whole inside the menu.
    await page.setViewportSize({ width: 500, height: 900 })
    const cutOff = () =>
      panel
        .locator('.assignee-menu li :is(strong, small)')
        .evaluateAll((texts) => texts.filter((text) => text.scrollWidth > text.clientWidth).map((t) => t.textContent))
    await expect.poll(cutOff).toEqual([])
    // The search field keeps the focus while the arrow keys mark a row: the second one, under «Ingen ansvarlig».
    await panel.getByPlaceholder('Søk etter bruker…').fill('Kari H')
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Enter')
    await expect.poll(() => button.locator('strong').textContent()).toBe('Kari Hansen')
    await expect.poll(() => button.evaluate((el) => el === document.activeElement)).toBe(true)
    await page.context().close()
  })

  it('a refused picture keeps one update; the error names what is missing and a retry sends only that', async () => {
    const user = await createUser()
    const id = await createTicket(user.email, { short_comment: 'Lekkasje ved ventilblokk' })
    await scriptTicketFault({
      method: 'POST',
      path: `/support/tickets/${id}/images`,
      after: 1,
      status: 413,
      message: 'Bildet er for stort.',
      email: user.email,
    })
    const { page } = await suite.openSignedIn({ user, width: 500 })
    await openTicket(page, id)
    const panel = activePanel(page)
    await panel.getByLabel('Skriv en oppdatering').fill('Bilder av lekkasjen')
    await panel
      .getByTestId('picture-picker')
      .setInputFiles([
        picture('en.png', [20, 120, 200]),
        picture('to.png', [40, 160, 60]),
        picture('tre.png', [90, 90, 90]),
      ])
    await panel.getByRole('button', { name: 'Publiser' }).click()

    await expect
      .poll(() => panel.locator('.ticket-error').textContent(), { timeout: scaled(15_000) })
      .toContain(
        'Oppdateringen ble publisert, men bildene «to.png», «tre.png» ble ikke lastet opp: Bildet er for stort.',
      )
    expect(await panel.locator('.update').count()).toBe(1)
    expect(await panel.locator('.update .thumb').count()).toBe(1)
    expect(await panel.locator('.pending img').evaluateAll((imgs) => imgs.map((i) => i.getAttribute('alt')))).toEqual([
      'to.png',
      'tre.png',
    ])
    expect(await panel.getByLabel('Skriv en oppdatering').inputValue()).toBe('')
    await screenshot(page, 'ticket-thread-500.png', { fullPage: true })
    // The tab holds unsaved pictures.
    expect(await page.locator('[role="tab"][aria-selected="true"] .workspace-tab-dirty').count()).toBe(1)

    await panel.getByRole('button', { name: 'Publiser' }).click()
    await expect.poll(() => panel.locator('.update .thumb').count(), { timeout: scaled(15_000) }).toBe(3)
    expect(await panel.locator('.ticket-error').count()).toBe(0)
    const stored = await storedTicket(id)
    expect([stored.comments.length, stored.pictures]).toEqual([1, 3])
    const posts = (await ticketChangesOf(user.email)).filter((c) => c.method === 'POST')
    expect(posts).toHaveLength(1)
    await page.context().close()
  })
})

describe('the creation form', () => {
  it("opens for a ship, creates the ticket, lands in the new ticket's tab and closes its own", async () => {
    const user = await createUser()
    const { page } = await suite.openSignedIn({ user })
    await page.evaluate(() => (location.hash = '#/support/new/12'))
    const panel = activePanel(page)
    await expect.poll(() => panel.locator('.create-form').count(), { timeout: scaled(15_000) }).toBe(1)
    expect(await tabTitles(page)).toContain('Ny ticket')
    expect(await panel.getByLabel('Fartøynavn').inputValue()).toBe('Havørn')
    expect(await panel.locator('.ship-summary dd').allTextContents()).toEqual([
      'Vard Brattvåg',
      '871',
      '–',
      '–',
      'Nordsjø Rederi AS',
    ])
    // The signed-in user is the default assignee.
    expect(await panel.locator('.assignee-button strong').textContent()).toBe(user.email.split('@')[0])
    const submit = panel.getByRole('button', { name: 'Opprett ticket' })
    expect(await submit.isDisabled()).toBe(true)
    // The disabled button says what it waits for.
    const missing = panel.locator('#create-missing')
    expect(await missing.textContent()).toBe('Mangler produkt og kort kommentar.')
    expect(await submit.getAttribute('aria-describedby')).toBe('create-missing')

    // The assignee chooser: search by e-mail, Escape closes it, then "Første ledige".
    await panel.locator('.assignee-button').click()
    const chooser = page.getByRole('dialog', { name: 'Velg ansvarlig' })
    await expect
      .poll(() => chooser.getByPlaceholder('Søk etter bruker...').evaluate((el) => el === document.activeElement))
      .toBe(true)
    await page.keyboard.type('kari.hansen@')
    await expect.poll(() => chooser.locator('.chooser-count').textContent()).toBe('1 brukere')
    await page.keyboard.press('Escape')
    await expect.poll(() => chooser.count()).toBe(0)
    await panel.locator('.assignee-button').click()
    await chooser.getByRole('button', { name: /Første ledige/ }).click()
    expect(await panel.locator('.assignee-button strong').textContent()).toBe('Første ledige')

    await panel.getByRole('radio', { name: /Vinsj/ }).click()
    await panel.getByRole('radio', { name: /Høy/ }).click()
    await panel.getByLabel('Kort kommentar').fill('  Vinsj slipper ikke bremsen ')
    // A summary longer than the service keeps is refused at its field, which shows its limit.
    const summary = panel.getByLabel('Oppsummering')
    await summary.fill('x'.repeat(200_000))
    await expect
      .poll(() => panel.locator('#summary-error').textContent())
      .toBe('Oppsummeringen er for lang: høyst 20\u00a0000 tegn, nå 200\u00a0000.')
    expect(await missing.textContent()).toBe('Mangler kortere oppsummering.')
    expect(await submit.isDisabled()).toBe(true)
    await summary.fill('Skjedde ved kai.')
    expect(await panel.locator('#summary-counter').textContent()).toBe('16 / 20\u00a0000 tegn')
    expect(await missing.count()).toBe(0)
    await screenshot(page, 'ticket-create-1400.png', { fullPage: true })
    await submit.click()

    await expect.poll(() => new URL(page.url()).hash, { timeout: scaled(15_000) }).toMatch(/^#\/support\/\d+$/)
    const newId = Number(new URL(page.url()).hash.split('/').pop())
    await expect.poll(() => tabTitles(page)).not.toContain('Ny ticket')
    await expect.poll(() => activePanel(page).locator('.headline-facts').count(), { timeout: scaled(15_000) }).toBe(1)
    const sent = (await ticketChangesOf(user.email)).filter((c) => c.method === 'POST')
    expect(sent.map((c) => c.body)).toEqual([
      {
        ship_id: 12,
        ship_name: 'Havørn',
        ship_uncertain: false,
        ship_identification_info: null,
        product_id: 3,
        priority: 3,
        assigned_user_id: null,
        short_comment: 'Vinsj slipper ikke bremsen',
        summary: 'Skjedde ved kai.',
      },
    ])
    expect(newId).toBeGreaterThan(0)
    await page.context().close()
  })

  it('asks before a changed form closes, and a refused creation keeps the input', async () => {
    const user = await createUser()
    const { page } = await suite.openSignedIn({ user, width: 500 })
    await page.evaluate(() => (location.hash = '#/support/new'))
    const panel = activePanel(page)
    await expect.poll(() => panel.locator('.create-form').count(), { timeout: scaled(15_000) }).toBe(1)

    // An uncertain ship with a name of its own, chosen from the keyboard.
    await panel.getByRole('checkbox').check()
    await panel.getByLabel('Fartøynavn').fill('Ukjent tråler')
    await panel.getByRole('radio', { name: /Thruster/ }).click()
    await panel.getByLabel('Kort kommentar').fill('Tråleren mangler i listen')
    await scriptTicketFault({
      method: 'POST',
      path: '/support/tickets',
      status: 400,
      message: 'Ukjent produkt.',
      email: user.email,
    })
    await panel.getByRole('button', { name: 'Opprett ticket' }).click()
    await expect.poll(() => panel.locator('.create-error').textContent()).toContain('Ukjent produkt.')
    expect(await panel.getByLabel('Kort kommentar').inputValue()).toBe('Tråleren mangler i listen')
    await screenshot(page, 'ticket-create-500.png', { fullPage: true })

    const questions = answerNextQuestion(page)
    await page.getByRole('button', { name: 'Lukk Ny ticket' }).first().click()
    await expect.poll(() => questions).toEqual(['«Ny ticket» har ulagrede endringer. Vil du forkaste dem?'])
    expect(await tabTitles(page)).toContain('Ny ticket')
    answerNextQuestion(page, 'accept')
    await page.getByRole('button', { name: 'Lukk Ny ticket' }).first().click()
    await expect.poll(() => tabTitles(page)).not.toContain('Ny ticket')
    await page.context().close()
  })
})

// Pinned down for issue 38: an SVG picture opened at its blob: address ran its script with the page's origin.
const HOSTILE_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" onload="localStorage.setItem(\'svg\', 1)">' +
  '<script>localStorage.setItem("svg", 2)</script><rect width="40" height="30" fill="#0a0"/>' +
  '<foreignObject width="40" height="30"><div xmlns="http://www.w3.org/1999/xhtml">x</div></foreignObject>' +
  '<a href="javascript:localStorage.setItem(\'svg\', 3)"><circle r="5"/></a></svg>'

/** What the document at a blob: address opened as its own tab holds: its root, anything that can run, its shapes. */
async function openedAlone(page: Page, address: string): Promise<[string, number, number]> {
  expect(address).toMatch(/^blob:/)
  const tab = await page.context().newPage()
  await tab.goto(address)
  const found = await tab.evaluate((): [string, number, number] => [
    document.documentElement.localName,
    document.querySelectorAll('script, foreignObject, [onload], [href^="javascript"]').length,
    document.querySelectorAll('rect, circle').length,
  ])
  await tab.close()
  return found
}

describe("the composer's pictures", () => {
  it('an SVG picture chosen for an update waits at an address that holds nothing that can run', async () => {
    const user = await createUser()
    const id = await createTicket(user.email, { short_comment: 'Skisse av rommet', ship_id: 12 })
    const { context, page } = await suite.openSignedIn({ user })
    await openTicket(page, id)
    const panel = activePanel(page)
    await panel
      .getByTestId('picture-picker')
      .setInputFiles([{ name: 'skisse.svg', mimeType: 'image/svg+xml', buffer: Buffer.from(HOSTILE_SVG) }])
    const waiting = panel.locator('.pending img')
    await expect.poll(() => waiting.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(40)
    expect(await openedAlone(page, (await waiting.getAttribute('src'))!)).toEqual(['svg', 0, 2])
    expect(await page.evaluate(() => localStorage.getItem('svg'))).toBeNull()
    takePolicyBreaches()
    await context.close()
  })
})

describe("the service's pictures", () => {
  it('an SVG picture is shown, and its blob: address holds nothing that can run', async () => {
    let id = 0
    for (let n = 1; n <= 40 && !id; n++) if ((await storedTicket(n)).pictures > 0) id = n
    expect(id).toBeGreaterThan(0)
    const { context, page } = await suite.openSignedIn({ user: await createUser() })
    await context.route('**/support/tickets/*/images/*/file', (route) =>
      route.fulfill({ status: 200, contentType: 'image/svg+xml', body: HOSTILE_SVG }),
    )
    await openTicket(page, id)
    const shown = activePanel(page).locator('.pictures-card img').first()
    await expect.poll(() => shown.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(40)
    expect(await openedAlone(page, (await shown.getAttribute('src'))!)).toEqual(['svg', 0, 2])
    expect(await page.evaluate(() => localStorage.getItem('svg'))).toBeNull()
    // Reading the hostile picture (to clean it) made the browser refuse its inline handler, as the policy says;
    // nothing else was refused.
    const refused = takePolicyBreaches()
    expect(refused.length).toBeGreaterThan(0)
    for (const breach of refused) expect(breach).toMatch(/^Executing inline event handler violates .* \(at .*purify/)
    await context.close()
  })
})
