// The administrators' pages against the program in serve mode and the stand-in: user accounts (create, edit,
// approve, the dirty tab; a long list rendered near the screen only), the AIS watch list up to its limit, usage analytics of a normal user's visits with
// paging, and the ship-register review queue; service failures on each page; and a normal user, who is led to the
// dashboard, refused by every admin endpoint, and signed out when a forged admin claim opens a page.
// Screenshots at a wide and a narrow window land in <build>/e2e-screenshots.
import { randomUUID } from 'node:crypto'
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activeTab, answerNextQuestion, routeOf } from '../support/session'
import { DEFAULT_API_PORT, control, createUser, serviceToken, visitsOf, type TestUser } from '../support/standin'
import { atEnd, tabThrough, throttledAsAsked } from '../support/windowed'
import { screenshot } from '../support/screenshot'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const API = `http://127.0.0.1:${DEFAULT_API_PORT}/api`

async function openAs(user: TestUser, route: string, width = 1400): Promise<Page> {
  const { page } = await suite.openSignedIn({ user, width, route })
  await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).toBe(route)
  return page
}

async function shoot(page: Page, name: string): Promise<void> {
  for (const width of [1400, 500]) {
    await page.setViewportSize({ width, height: 900 })
    await screenshot(page, `admin-${name}-${width}.png`, { fullPage: true })
  }
  await page.setViewportSize({ width: 1400, height: 900 })
}

const text = async (page: Page, selector: string) => ((await page.locator(selector).first().textContent()) ?? '').trim()

describe('user administration', () => {
  it('creates, edits and approves an account; the dirty tab asks before it closes', async () => {
    const admin = await createUser({ admin: true })
    const page = await openAs(admin, '/admin/users')
    await expect
      .poll(() => page.locator('.user-table tbody tr').count(), { timeout: scaled(15_000) })
      .toBeGreaterThan(0)

    const email = `ny-${Date.now()}@zelmo.no`
    await page.getByRole('button', { name: '+ Ny bruker' }).click()
    // The name field has the focus; the keyboard alone fills the form.
    await page.keyboard.type('Nina Nyansatt')
    await page.getByLabel('E-post').fill(email)
    await page.getByLabel('Rolle').fill('  ')
    await page.getByLabel('Passord').fill('hemmelig-1')
    await page.getByLabel('Passord').press('Enter')
    await expect.poll(() => text(page, '.success-text')).toBe('Nina Nyansatt er opprettet.')
    const row = page.locator('.user-table tbody tr', { hasText: email })
    expect(await row.locator('.badge').first().textContent()).toBe('Venter')
    expect(await row.textContent()).toContain('Ingen rolle')
    // The new account signs in.
    expect(await serviceToken({ email, password: 'hemmelig-1' })).toMatch(/\./)

    await page.getByRole('button', { name: 'Rediger Nina Nyansatt' }).click()
    await page.getByLabel('Rolle').fill('montør')
    // While the editor holds a change the tab is marked and closing it asks.
    await expect.poll(() => page.locator('[role="tab"][aria-selected="true"] .workspace-tab-dirty').count()).toBe(1)
    const questions = answerNextQuestion(page)
    await page.getByRole('button', { name: 'Lukk Brukere' }).first().click()
    await expect.poll(() => questions).toEqual(['«Brukere» har ulagrede endringer. Vil du forkaste dem?'])
    await page.getByRole('switch', { name: /Godkjent/ }).check()
    await shoot(page, 'users-editor')
    await page.getByRole('button', { name: 'Lagre endringer' }).click()
    await expect.poll(() => text(page, '.success-text')).toBe('Endringene for Nina Nyansatt er lagret.')
    expect(await row.locator('.badge').first().textContent()).toBe('Godkjent')
    expect(await row.textContent()).toContain('montør')
    await expect.poll(() => page.locator('.workspace-tab-dirty').count()).toBe(0)

    // An approval the service does not store leaves the editor open with the error.
    await control('/admin-users', { email: admin.email, approved: 'alter' })
    await page.getByRole('button', { name: 'Rediger Nina Nyansatt' }).click()
    await page.getByRole('switch', { name: /Godkjent/ }).uncheck()
    await page.getByRole('button', { name: 'Lagre endringer' }).click()
    await expect
      .poll(() => text(page, '.editor .error-text'))
      .toBe('Serveren bekreftet ikke godkjenningen. Kontroller at backend lagrer og returnerer approved.')
    await page.getByRole('button', { name: 'Avbryt' }).click()

    // A list without approvals: badge "Ukjent", the switch disabled with its note.
    await control('/admin-users', { email: admin.email, approved: 'omit' })
    await page.getByRole('button', { name: 'Oppdater', exact: true }).click()
    await expect.poll(() => row.locator('.badge').first().textContent()).toBe('Ukjent')
    await page.getByRole('button', { name: 'Rediger Nina Nyansatt' }).click()
    expect(await page.getByRole('switch', { name: /Godkjent/ }).isDisabled()).toBe(true)
    await page.getByRole('button', { name: 'Lukk redigering' }).click()

    // A failing service: its message with "Prøv igjen"; the list stays.
    await control('/admin-users', { email: admin.email, fail: 'Databasen svarer ikke.' })
    await page.getByRole('button', { name: 'Oppdater', exact: true }).click()
    await expect.poll(() => text(page, '.error-text')).toContain('Databasen svarer ikke.')
    expect(await row.count()).toBe(1)
    await control('/admin-users', { email: admin.email })
    await page.getByRole('button', { name: 'Prøv igjen' }).click()
    await expect.poll(() => page.locator('.error-text').count()).toBe(0)
    await page.context().close()
  })

  it(
    'renders only the accounts near the screen: widening the search, the last one at the end, the keyboard',
    async () => {
      const admin = await createUser({ admin: true })
      const marker = `Vindu${randomUUID().slice(0, 6)}`
      const count = 300
      const names = Array.from({ length: count }, (_, i) => `${marker} ${String(i + 1).padStart(3, '0')}`)
      for (let start = 0; start < count; start += 25)
        await Promise.all(
          names.slice(start, start + 25).map((name) =>
            control('/users', {
              email: `${name.replace(' ', '-').toLowerCase()}@zelmo.no`,
              password: 'pw-vindu',
              name,
            }),
          ),
        )
      const page = await openAs(admin, '/admin/users')
      await throttledAsAsked(page)
      const search = page.locator('#admin-user-search')
      const rows = page.locator('.user-table tbody tr[aria-rowindex]')
      await search.fill(`${marker} 00`)
      await expect.poll(() => text(page, '.count-line'), { timeout: scaled(15_000) }).toMatch(/^9 av /)
      // Widened to all 300 (the sideways-scrolling box around the table is not the one that scrolls): the count is the
      // whole list's, the table only a screenful or two.
      await search.fill(marker)
      await expect
        .poll(() => text(page, '.count-line'), { timeout: scaled(15_000) })
        .toMatch(new RegExp(`^${count} av `))
      expect(await page.locator('.user-table').getAttribute('aria-rowcount')).toBe(String(count + 1))
      await expect.poll(() => rows.count(), { timeout: scaled(15_000) }).toBeGreaterThan(5)
      expect(await rows.count()).toBeLessThan(80)
      expect(await page.locator('.user-table thead th').count()).toBe(5)

      // Scrolled to the end, the last account's row is wholly in view; its editor opens on it.
      await atEnd(page.locator('.user-table tbody'), `tr[aria-rowindex="${count + 1}"]`, names[count - 1])
      await page.getByRole('button', { name: `Rediger ${names[count - 1]}` }).click()
      await expect
        .poll(() => text(page, '#admin-user-editor-title'), { timeout: scaled(15_000) })
        .toBe(names[count - 1])
      // The table is narrower beside the editor and its rows taller: at the end again, the row shows as selected.
      await atEnd(page.locator('.user-table tbody'), 'tr.selected', names[count - 1])
      await page.getByRole('button', { name: 'Avbryt' }).click()
      await expect.poll(() => page.locator('.editor').count()).toBe(0)

      // The keyboard walks the accounts' buttons in order, well past the first rendered part.
      await page.evaluate(() => document.querySelector('.workspace-tab-page:not([hidden])')!.scrollTo(0, 0))
      await expect.poll(() => rows.first().getAttribute('aria-rowindex')).toBe('2')
      await page.getByRole('button', { name: `Rediger ${names[0]}` }).focus()
      const walked = await tabThrough(page, '.user-table button', 40, 'aria-label')
      expect(walked).toEqual(names.slice(1, 41).map((name) => `Rediger ${name}`))
      await page.context().close()
    },
    scaled(240_000),
  )
})

describe('AIS watch list', () => {
  it('adds up to the limit, pauses, activates and removes; shows a failing service', async () => {
    const admin = await createUser({ admin: true })
    await control('/admin-ais', { vessels: [], limit: 2, fail: null })
    const page = await openAs(admin, '/admin/ais')
    await expect.poll(() => text(page, '[data-testid="ais-entries"]'), { timeout: scaled(15_000) }).toBe('0 / 2')

    const add = async (mmsi: string, name: string) => {
      await page.getByLabel('MMSI', { exact: true }).fill(mmsi)
      await page.getByLabel('Navn (valgfritt)').fill(name)
      await page.getByRole('button', { name: 'Legg til skip' }).click()
    }
    // The form's own pattern lets nothing through; the page's check covers a pasted blank around it.
    await page.getByLabel('MMSI', { exact: true }).fill('012345678')
    await page.getByRole('button', { name: 'Legg til skip' }).click()
    expect(await page.locator('tbody tr').first().textContent()).toContain('Ingen skip i listen.')

    await add('257123456', ' Sjøløper ')
    await expect
      .poll(() => text(page, '.success-text'))
      .toBe('Skipet er lagt til. Innsamlingen oppdateres innen 30 sekunder.')
    expect(await page.getByLabel('MMSI', { exact: true }).inputValue()).toBe('')
    await add('257000999', '')
    await expect.poll(() => text(page, '[data-testid="ais-entries"]')).toBe('2 / 2')
    expect(await page.getByRole('button', { name: 'Legg til skip' }).isDisabled()).toBe(true)
    const row = page.locator('tbody tr', { hasText: '257123456' })
    expect(await row.textContent()).toContain('Venter på posisjon')
    expect(await page.locator('tbody tr', { hasText: '257000999' }).textContent()).toContain('Uten navn')
    await shoot(page, 'ais')

    await row.getByRole('button', { name: 'Pause' }).click()
    await expect.poll(() => text(page, '.success-text')).toBe('Innsamlingen er pauset.')
    expect(await row.textContent()).toContain('Pauset')
    expect(await text(page, '[data-testid="ais-active"]')).toBe('1')
    await row.getByRole('button', { name: 'Aktiver' }).click()
    await expect.poll(() => text(page, '.success-text')).toBe('Innsamlingen er aktivert.')
    await row.getByRole('button', { name: 'Fjern' }).click()
    await expect.poll(() => text(page, '.success-text')).toBe('Skipet er fjernet fra sporingslisten.')
    expect(await row.count()).toBe(0)

    await control('/admin-ais', { fail: 'AIS-kilden er nede.' })
    await page.getByRole('button', { name: 'Oppdater', exact: true }).click()
    await expect.poll(() => text(page, '.error-text')).toBe('AIS-kilden er nede.')
    expect(await page.locator('tbody tr', { hasText: '257000999' }).count()).toBe(1)
    await control('/admin-ais', { fail: null, limit: 200 })
    await page.context().close()
  })
})

describe('usage analytics', () => {
  it("shows a normal user's visits by route name, searches and pages the log", async () => {
    const user = await createUser()
    const visitor = await openAs(user, '/support')
    // Each page is entered (its visit recorded) before the next navigation, which would otherwise cancel it.
    const visited = async () => (await visitsOf(user.email)).map((v) => v.routePath)
    await expect.poll(visited, { timeout: scaled(15_000) }).toContain('/support')
    for (const route of ['/service', '/tools/', '/']) {
      await visitor.evaluate((hash) => (location.hash = hash), '#' + route)
      await expect.poll(async () => (await visited()).at(-1), { timeout: scaled(15_000) }).toBe(route)
    }
    await visitor.context().close()

    const admin = await createUser({ admin: true })
    const page = await openAs(admin, '/admin/analytics')
    await expect.poll(() => page.locator('.figure').count(), { timeout: scaled(15_000) }).toBe(6)
    const name = user.email.split('@')[0]
    await page.getByLabel('Søk i besøksloggen').fill(name)
    await page.getByRole('button', { name: 'Søk i loggen' }).click()
    const rowUsers = () => page.locator('.log tbody tr td:nth-child(2)').allTextContents()
    await expect.poll(async () => [...new Set(await rowUsers())]).toEqual([name])
    const log = (await page.locator('.log tbody').textContent()) ?? ''
    for (const routeName of ['support', 'tools-menu', 'dashboard']) expect(log).toContain(routeName)
    expect(await text(page, '[data-testid="log-range"]')).toMatch(/^1–\d+ av \d+$/)
    // Dates and times as Norwegian text writes them, like the rest of the program.
    expect(await text(page, '[data-testid="analytics-period"]')).toMatch(/^\d\d\.\d\d\.\d{4} – \d\d\.\d\d\.\d{4}$/)
    for (const time of await page.locator('.log tbody tr td:nth-child(1)').allTextContents())
      expect(time).toMatch(/^\d\d\.\d\d\.\d{4} kl\. \d\d:\d\d$/)

    // The whole log pages in steps of 25.
    await page.getByLabel('Søk i besøksloggen').fill('')
    await page.getByRole('button', { name: 'Søk i loggen' }).click()
    await expect.poll(() => text(page, '[data-testid="log-range"]')).toMatch(/^1–25 av /)
    await page.getByRole('button', { name: 'Neste →' }).click()
    await expect.poll(() => text(page, '[data-testid="log-range"]')).toMatch(/^26–50 av /)
    await page.getByLabel('Måling i graf').selectOption('duration')
    await shoot(page, 'analytics')

    // A failing service drops the dashboard; "Prøv igjen" starts at the log's first page.
    await control('/admin-analytics', { fail: 'Analysen er nede.' })
    await page.getByRole('button', { name: 'Siste 7 dager' }).click()
    await expect.poll(() => text(page, '.error-text')).toContain('Analysen er nede.')
    expect(await page.locator('.figure').count()).toBe(0)
    await control('/admin-analytics', { textCounts: true })
    await page.getByRole('button', { name: 'Prøv igjen' }).click()
    await expect.poll(() => text(page, '[data-testid="log-range"]')).toMatch(/^1–25 av /)
    await control('/admin-analytics', {})
    await page.context().close()
  })
})

describe('review queue', () => {
  it('adopts a field, marks a ship ok and moves to the next; a refused write shows its text', async () => {
    const admin = await createUser({ admin: true })
    await control('/sdir-review', { queue: 5 })
    const page = await openAs(admin, '/admin/sdir/new-ships')
    await expect.poll(() => page.locator('.queue-item').count(), { timeout: scaled(15_000) }).toBe(5)
    const titles = await page.locator('.queue-item strong').allTextContents()
    // The first ship is chosen; its own name is written in small letters, unlike the register's.
    await expect.poll(() => text(page, '.queue-item.chosen strong')).toBe(titles[0])
    expect(await text(page, '[data-testid="review-ship-name"]')).toBe(titles[0].toLowerCase())
    expect(await page.title()).toBe('SDIR – Nye skip – ZELMO Intern')
    expect(await text(page, '[data-testid="queue-count"]')).toBe('5')

    const nameRow = page.locator('tr[data-field="name"]')
    expect(await nameRow.getAttribute('class')).toContain('differs')
    await nameRow.getByRole('button', { name: 'Oppdater', exact: true }).click()
    await expect.poll(() => text(page, '.save-message')).toContain('Feltet ble oppdatert.')
    expect(await nameRow.getAttribute('class')).not.toContain('differs')
    await shoot(page, 'review')

    await page.getByRole('button', { name: 'OK – ferdig gjennomgått' }).click()
    await expect.poll(() => text(page, '[data-testid="queue-count"]')).toBe('4')
    await expect.poll(() => text(page, '.queue-item.chosen strong')).toBe(titles[1])
    expect(await text(page, '[data-testid="review-ship-name"]')).toBe(titles[1])

    await control('/sdir-review', { email: admin.email, refuse: true })
    await page.locator('tr[data-field="call_sign"]').getByRole('button', { name: 'Oppdater', exact: true }).click()
    await expect.poll(() => text(page, '.save-message')).toContain('Feil ved oppdatering.')
    await page.getByRole('button', { name: 'Vis senere' }).click()
    await expect.poll(() => text(page, '.save-message')).toContain('Feil ved statusoppdatering.')
    expect(await text(page, '[data-testid="queue-count"]')).toBe('4')
    await control('/sdir-review', { email: admin.email, queue: 8 })
    await page.context().close()
  })
  it(
    'renders only the ships near the visible part: widening the search, the last ship at the end, marked ok',
    async () => {
      const admin = await createUser({ admin: true })
      const count = 300
      await control('/sdir-review', { email: admin.email, queue: count })
      const page = await openAs(admin, '/admin/sdir/new-ships')
      await throttledAsAsked(page)
      const search = page.getByPlaceholder('Søk navn eller MMSI …')
      const entries = page.locator('.queue-list li[aria-posinset]')
      await expect
        .poll(() => text(page, '[data-testid="queue-count"]'), { timeout: scaled(15_000) })
        .toBe(String(count))
      // The list's first ship is chosen; narrowed to one ship by its MMSI, then widened to all of them.
      await expect.poll(() => page.locator('.queue-item.chosen').count(), { timeout: scaled(15_000) }).toBe(1)
      await search.fill('257500298')
      await expect.poll(() => entries.count(), { timeout: scaled(15_000) }).toBe(1)
      expect(await entries.first().getAttribute('aria-setsize')).toBe('1')
      await search.fill('')
      await expect
        .poll(() => entries.first().getAttribute('aria-setsize'), { timeout: scaled(15_000) })
        .toBe(String(count))
      expect(await entries.count()).toBeGreaterThan(5)
      expect(await entries.count()).toBeLessThan(80)
      // The keyboard walks the ships in order, well past the first rendered part (seeded ships end in their number).
      await entries.first().getByRole('button').focus()
      const walked = await tabThrough(page, '.queue-item', 60, '.queue-item strong')
      expect(walked.map((title) => Number(/ (\d+)$/.exec(title)?.[1]))).toEqual(
        Array.from({ length: 60 }, (_, i) => i + 2),
      )

      // Scrolled to the end, the last ship is wholly in view; chosen and marked ok, the ship before it follows.
      await atEnd(page.locator('.queue-list ul'), `li[aria-posinset="${count}"]`)
      const last = page.locator(`.queue-list li[aria-posinset="${count}"]`)
      const lastTitle = await text(page, `.queue-list li[aria-posinset="${count}"] strong`)
      const before = await text(page, `.queue-list li[aria-posinset="${count - 1}"] strong`)
      await last.getByRole('button').click()
      await expect.poll(() => text(page, '.queue-item.chosen strong'), { timeout: scaled(15_000) }).toBe(lastTitle)
      await expect.poll(() => text(page, '[data-testid="review-ship-name"]'), { timeout: scaled(15_000) }).not.toBe('')
      await page.getByRole('button', { name: 'OK – ferdig gjennomgått' }).click()
      await expect
        .poll(() => text(page, '[data-testid="queue-count"]'), { timeout: scaled(15_000) })
        .toBe(String(count - 1))
      await expect.poll(() => text(page, '.queue-item.chosen strong'), { timeout: scaled(15_000) }).toBe(before)
      expect(await page.locator('.queue-list li[aria-posinset]', { hasText: lastTitle }).count()).toBe(0)
      await control('/sdir-review', { email: admin.email, queue: 8 })
      await page.context().close()
    },
    scaled(240_000),
  )
})

describe('a normal user', () => {
  const adminRoutes = ['/admin/users', '/admin/ais', '/admin/analytics', '/admin/sdir/new-ships']

  it('is led to the dashboard, and every admin endpoint answers 403', async () => {
    const user = await createUser()
    const page = await openAs(user, '/')
    for (const route of adminRoutes) {
      await page.evaluate((hash) => (location.hash = hash), '#' + route)
      await expect.poll(() => routeOf(page)).toBe('/')
    }
    await page.context().close()

    const auth = { Authorization: `Bearer ${await serviceToken(user)}`, 'Content-Type': 'application/json' }
    const calls: [string, string, unknown?][] = [
      ['GET', '/v3/admin/users'],
      ['POST', '/v3/admin/users', { username: 'x', email: 'x@y.no', password: 'p' }],
      ['PATCH', '/v3/admin/users/1', { is_admin: true }],
      ['GET', '/v3/admin/ais/vessels'],
      ['POST', '/v3/admin/ais/vessels', { mmsi: '257123456' }],
      ['PATCH', '/v3/admin/ais/vessels/257123456', { enabled: false }],
      ['DELETE', '/v3/admin/ais/vessels/257123456'],
      ['GET', '/v3/admin/analytics/dashboard?startDate=2026-01-01&endDate=2026-01-02&offset=0&search='],
      ['GET', '/v1/sdir/review/list/new'],
      ['GET', '/v1/sdir/review/ship/7001'],
      ['PATCH', '/v1/sdir/review/7001/field', { field: 'name', value: 'x' }],
      ['PATCH', '/v1/sdir/review/7001/status', { status: 'ok' }],
    ]
    const statuses = await Promise.all(
      calls.map(async ([method, address, body]) => {
        const reply = await fetch(API + address, {
          method,
          headers: auth,
          body: body === undefined ? undefined : JSON.stringify(body),
        })
        return `${method} ${address} ${reply.status}`
      }),
    )
    expect(statuses).toEqual(calls.map(([method, address]) => `${method} ${address} 403`))
  })

  it('with a forged admin claim opens a page, gets 403 on its first call and is signed out', async () => {
    const user = await createUser()
    const page = await openAs(user, '/')
    const forged = await control<{ token: string }>('/token', {
      email: user.email,
      claims: { is_admin: true, role: 'admin' },
    })
    await page.evaluate((token) => localStorage.setItem('zelmo-auth-token', token), forged.token)
    await page.reload()
    // The shell restores the last tab once it has mounted; a route set before that would be overtaken.
    await expect.poll(() => activeTab(page), { timeout: scaled(15_000) }).toBe('ZELMO Intern')
    const refused: string[] = []
    page.on('response', (reply) => {
      if (reply.url().includes('/admin/') && reply.status() === 403) refused.push(reply.url())
    })
    await page.evaluate(() => (location.hash = '#/admin/users'))
    await expect.poll(() => routeOf(page), { timeout: scaled(30_000) }).toBe('/login?redirect=/admin/users')
    await expect.poll(() => refused.length).toBe(1)
    expect(await page.evaluate(() => localStorage.getItem('zelmo-auth-token'))).toBeNull()
    await page.context().close()
  })
})
