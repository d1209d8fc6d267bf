// An upload that takes longer than the service's 30 s reply limit to send still succeeds: the release page sends
// a 200 MB installer through the page's service client, and the stand-in reads it slowly for over 30 s.
import { mkdtempSync, rmSync, truncateSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { afterAll, expect, test } from 'vitest'
import { useProgramAndBrowser } from '../support/suite'
import { createUser, slowUploadAddress, slowUploads, testSecretHeader } from '../support/standin'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()
const INSTALLER_BYTES = 200_000_000
// About 33 s for the whole body: past the 30 s limit, and no longer than it needs to be.
const READ_BYTES_PER_SECOND = 6_000_000
const folder = mkdtempSync(path.join(tmpdir(), 'zelmo-upload-'))
afterAll(() => rmSync(folder, { recursive: true, force: true }))

test('a 200 MB release upload read over more than 30 s succeeds', { timeout: scaled(120_000) }, async () => {
  const installer = path.join(folder, 'ZELMO Intern_1.9.0_x64-setup.exe')
  writeFileSync(installer, '')
  truncateSync(installer, INSTALLER_BYTES)
  const signature = `${installer}.sig`
  writeFileSync(signature, 'untrusted comment: x\nRUQ=\ntrusted comment: y\nAA==\n')

  const admin = await createUser({ admin: true })
  const { context, page } = await suite.openSignedIn({
    user: admin,
    // The browser's own default window.
    width: 1280,
    height: 720,
    // The publish goes to the slow endpoint instead of the release endpoint, unseen by the page.
    beforeLoad: (page) =>
      page.route('**/api/v3/app/version', (route) => {
        if (route.request().method() !== 'PUT') return route.fallback()
        return route.continue({
          url: slowUploadAddress(READ_BYTES_PER_SECOND),
          headers: { ...route.request().headers(), ...testSecretHeader() },
        })
      }),
    route: '/admin/updates',
  })
  const version = page.getByLabel('Nyeste versjon')
  await version.waitFor({ timeout: scaled(15_000) })
  await version.fill('1.9.0')
  await page.getByTestId('installer-input').setInputFiles(installer)
  await page.getByTestId('signature-input').setInputFiles(signature)
  await page.getByRole('button', { name: 'Publiser ny revisjon' }).click()

  const published = page.getByText('Versjonsinformasjonen og release-filene ble oppdatert.')
  // The sync block's alert region stays in the page, empty while there is nothing to say.
  const failed = page.getByRole('alert').filter({ hasText: /\S/ })
  await published.or(failed).waitFor({ timeout: scaled(90_000) })
  expect(await failed.allTextContents()).toEqual([])
  expect(await published.count()).toBe(1)
  const upload = (await slowUploads()).find((u) => u.bytes > INSTALLER_BYTES)
  expect(upload?.milliseconds).toBeGreaterThan(30_000)
  await context.close()
})
