// The sidebar's full ship sync against the program in serve mode and the stand-in, with Debian's sqlite3 reading
// the database file: progress while it runs, the end text, and a failed sync (a row SQLite refuses, among the ship
// rows or among the positions) that leaves both cache tables and their sync times exactly as they were.
import { afterAll, describe, expect, it } from 'vitest'
import { execFileSync } from 'node:child_process'
import { createHash } from 'node:crypto'
import { mkdtempSync, readdirSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { setShipSettings } from '../support/standin'
import { scaled } from '../support/testTime'

const dataHome = mkdtempSync(path.join(tmpdir(), 'zelmo-e2e-ships-'))
const suite = useProgramAndBrowser([], { XDG_DATA_HOME: dataHome })
afterAll(() => rmSync(dataHome, { recursive: true, force: true }))

function databaseFile(): string {
  const found = readdirSync(dataHome, { recursive: true, encoding: 'utf8' }).find((f) => f.endsWith('zelmo-intern.db'))
  if (!found) throw new Error('no zelmo-intern.db under the data folder')
  return path.join(dataHome, found)
}

const sqlite = (query: string) =>
  execFileSync('sqlite3', [databaseFile(), query], { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 }).trim()

/** Everything the sync writes, as digests of the full table contents. */
function cacheState() {
  const digest = (query: string) => createHash('sha256').update(sqlite(query)).digest('hex')
  return {
    general: digest('SELECT ship_id, data, synced_at FROM ship_general_cache ORDER BY ship_id'),
    positions: digest('SELECT ship_id, data, synced_at FROM ship_position_cache ORDER BY ship_id'),
    metadata: sqlite('SELECT sync_key, synced_at FROM sync_metadata ORDER BY sync_key'),
    counts: sqlite('SELECT (SELECT count(*) FROM ship_general_cache), (SELECT count(*) FROM ship_position_cache)'),
  }
}

const button = (page: Page) => page.locator('.sync-button')
// The success and error texts stand in live regions that stay in the document: the text is the two together.
const endText = (page: Page) => page.locator('.sync-messages')

async function syncAndWait(page: Page): Promise<string> {
  await button(page).click()
  await expect.poll(() => button(page).isEnabled(), { timeout: scaled(60_000) }).toBe(true)
  return ((await endText(page).textContent()) ?? '').trim()
}

describe('the sidebar sync', () => {
  it('shows the progress panel while it runs, then the counts, and fills both tables', async () => {
    const { page, context } = await suite.openSignedIn({
      shipSettings: { ships: 1234, positions: 567, delayMs: { 'sync-positions': 1500 } },
    })
    await button(page).click()
    await expect.poll(() => button(page).textContent()).toContain('Synkroniserer…')
    await expect
      .poll(() => page.locator('.sync-progress').textContent())
      .toMatch(/Skip\s*1\u00a0234 \/ 1\u00a0234 – 100 %/)
    await expect
      .poll(() => page.locator('.sync-progress').textContent())
      .toContain('Henter skipsposisjoner fra serveren')
    await expect
      .poll(() => endText(page).textContent(), { timeout: scaled(30_000) })
      .toBe('1\u00a0234 skip og 567 posisjoner oppdatert.')
    expect(await page.locator('.sync-progress').count()).toBe(0)
    expect(cacheState().counts).toBe('1234|567')
    expect(sqlite("SELECT json_extract(data, '$.name') FROM ship_general_cache WHERE ship_id = 1")).toBe('Østbris')
    expect(sqlite('SELECT sync_key FROM sync_metadata ORDER BY sync_key')).toBe('ship_general\nship_positions')
    await context.close()
  })

  it(
    'leaves both tables and their sync times exactly as before when a ship row or a position row fails, then syncs again',
    async () => {
      const { user, page, context } = await suite.openSignedIn({ shipSettings: { ships: 5200, positions: 5200 } })
      expect(await syncAndWait(page)).toBe('5\u00a0200 skip og 5\u00a0200 posisjoner oppdatert.')
      const before = cacheState()
      expect(before.counts).toBe('5200|5200')

      for (const endpoint of ['sync-general', 'sync-positions'] as const) {
        await setShipSettings(user.email, { ships: 5500, positions: 5500, badRow: { endpoint, index: 5000 } })
        expect(await syncAndWait(page), endpoint).toBe('Kunne ikke synkronisere data.')
        expect(cacheState(), endpoint).toEqual(before)
      }

      await setShipSettings(user.email, { ships: 5500, positions: 5300 })
      expect(await syncAndWait(page)).toBe('5\u00a0500 skip og 5\u00a0300 posisjoner oppdatert.')
      const after = cacheState()
      expect(after.counts).toBe('5500|5300')
      expect(after.metadata).not.toBe(before.metadata)
      await context.close()
    },
    scaled(240_000),
  )

  it('shows the service failure of a download and writes nothing', async () => {
    const { user, page, context } = await suite.openSignedIn({ shipSettings: { ships: 10 } })
    expect(await syncAndWait(page)).toBe('10 skip og 10 posisjoner oppdatert.')
    const before = cacheState()
    await setShipSettings(user.email, { ships: 20, fail: { 'sync-positions': 'Posisjonstjenesten er nede.' } })
    expect(await syncAndWait(page)).toBe('Posisjonstjenesten er nede.')
    expect(cacheState()).toEqual(before)
    await context.close()
  })
})
