// The test's desktop shell answers the save dialog and the file write for the page, so an export road can be driven
// in Chromium and the bytes it writes checked: every byte value arrives unchanged, only at a path the dialog gave.
import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { credentialStore, installDesktopShell, type FakeCredentialStore } from '../support/desktopShell'

const suite = useProgramAndBrowser()

type Reply = { ok: boolean; value?: unknown; error?: string }

/** One call from the page through its window bridge, the way the page's own seam sends it. */
function shellCall(page: Page, cmd: string, args: Record<string, unknown>): Promise<Reply> {
  return page.evaluate(
    ({ cmd, args }) =>
      new Promise<Reply>((resolve) => {
        const w = window as unknown as {
          webkit: { messageHandlers: { zelmo: { postMessage(text: string): void } } }
          __zelmoSeamDeliver?: (raw: string) => void
        }
        const id = 900_000 + Math.floor(Math.random() * 100_000)
        const pageDeliver = w.__zelmoSeamDeliver
        w.__zelmoSeamDeliver = (raw) => {
          const message = JSON.parse(raw)
          if (message.id !== id) return pageDeliver?.(raw)
          w.__zelmoSeamDeliver = pageDeliver
          resolve({ ok: message.ok, value: message.value, error: message.error })
        }
        w.webkit.messageHandlers.zelmo.postMessage(JSON.stringify({ id, cmd, args }))
      }),
    { cmd, args },
  )
}

async function openShellPage(store: FakeCredentialStore): Promise<Page> {
  const page = await suite.browser.newPage()
  await installDesktopShell(page, store)
  await page.goto(suite.program.startUrl)
  return page
}

const every = Buffer.from(Array.from({ length: 512 }, (_, i) => i % 256))

test('a file saved through the dialog arrives byte for byte', async () => {
  const store = credentialStore()
  store.saveChoices.push('/home/tekniker/farger.ase')
  const page = await openShellPage(store)
  const dialog = { title: 'Lagre fargefil', defaultPath: 'farger.ase', filters: [{ name: 'ASE', extensions: ['ase'] }] }
  expect(await shellCall(page, 'plugin:dialog|save', dialog)).toEqual({ ok: true, value: '/home/tekniker/farger.ase' })
  const written = await shellCall(page, 'plugin:fs|write_file', {
    path: '/home/tekniker/farger.ase',
    base64: every.toString('base64'),
  })
  expect(written).toEqual({ ok: true, value: null })
  expect(store.files.get('/home/tekniker/farger.ase')).toEqual(every)
  // The page itself asks for the remembered sign-in at start.
  const shellCalls = store.calls.filter((c) => c.cmd.startsWith('plugin:'))
  expect(shellCalls).toEqual([
    { cmd: 'plugin:dialog|save', args: dialog },
    { cmd: 'plugin:fs|write_file', args: { path: '/home/tekniker/farger.ase', base64: every.toString('base64') } },
  ])
  await page.close()
})

test('a cancelled dialog, a path no dialog gave and a failing write leave nothing written', async () => {
  const store = credentialStore()
  store.saveChoices.push(null, '/tmp/bilde.png')
  const page = await openShellPage(store)
  expect(await shellCall(page, 'plugin:dialog|save', { defaultPath: 'bilde.png' })).toEqual({ ok: true, value: null })
  const base64 = every.toString('base64')
  expect(await shellCall(page, 'plugin:fs|write_file', { path: '/tmp/other.png', base64 })).toEqual({
    ok: false,
    error: 'forbidden path: /tmp/other.png',
  })
  expect(await shellCall(page, 'plugin:dialog|save', { defaultPath: 'bilde.png' })).toMatchObject({
    value: '/tmp/bilde.png',
  })
  store.failing.add('plugin:fs|write_file')
  expect(await shellCall(page, 'plugin:fs|write_file', { path: '/tmp/bilde.png', base64 })).toEqual({
    ok: false,
    error: 'failed to write file at path: /tmp/bilde.png',
  })
  expect(store.files.size).toBe(0)
  await page.close()
})
