// A form the user fills in wrongly answers in Norwegian, in the page: the browser's own checks (a required field,
// an e-mail address, a pattern, a number's range) would stop the submit with a bubble in the browser's language.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { activePanel, goTo, routeOf } from '../support/session'
import { createUser } from '../support/standin'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

interface FormCase {
  /** Opens the page of the form and gives the element that holds it. */
  open(): Promise<{ page: Page; close(): Promise<void> }>
  /** A button that shows the form first. */
  reveal?: string
  fill: Record<string, string>
  submit: string
  text: string
}

const signedInAt =
  (route: string, admin = false) =>
  async () => {
    const { context, page } = await suite.openSignedIn({ user: await createUser({ admin }) })
    await goTo(page, route)
    return { page, close: () => context.close() }
  }

const CASES: [string, FormCase][] = [
  [
    'the sign-in with an address that is no e-mail address',
    {
      open: async () => {
        const context = await suite.browser.newContext()
        const page = await context.newPage()
        await page.goto(suite.program.startUrl)
        await expect.poll(() => routeOf(page), { timeout: scaled(15_000) }).toBe('/login?redirect=/')
        return { page, close: () => context.close() }
      },
      fill: { 'input[name="username"]': 'ola.nordmann', 'input[name="password"]': 'hemmelig' },
      submit: 'Logg inn',
      text: 'Innlogging feilet. Sjekk e-post og passord.',
    },
  ],
  [
    'the VNC connection without an address',
    {
      open: signedInAt('/tools/vnc'),
      fill: { '#vnc-ip': '', '#vnc-port': '5900' },
      submit: 'Koble til',
      text: 'Skriv inn en gyldig IPv4-adresse og en port mellom 1 og 65535.',
    },
  ],
  [
    'a VNC shortcut without a name',
    {
      open: signedInAt('/tools/vnc'),
      reveal: 'Lagre som hurtigvalg',
      fill: { '#vnc-ip': '192.168.250.3', '#vnc-port': '5900' },
      submit: 'Lagre hurtigvalg',
      text: 'Fyll inn profil, navn, gyldig IP-adresse og port.',
    },
  ],
  [
    'the port test without an address',
    {
      open: signedInAt('/tools/network-scanner'),
      fill: { 'input[placeholder="192.168.250.10"]': '' },
      submit: 'Test port',
      text: 'Oppgi en gyldig IPv4-adresse.',
    },
  ],
  [
    'the port test with a port above 65535',
    {
      open: signedInAt('/tools/network-scanner'),
      fill: { 'input[placeholder="192.168.250.10"]': '192.168.250.10', 'input[type="number"][max="65535"]': '70000' },
      submit: 'Test port',
      text: 'Bruk en privat IPv4-adresse og en port fra 1 til 65535.',
    },
  ],
  [
    'a new user without a name',
    {
      open: signedInAt('/admin/users', true),
      reveal: 'Ny bruker',
      fill: { 'input[autocomplete="new-password"]': 'hemmelig' },
      submit: 'Opprett bruker',
      text: 'Fyll inn navn.',
    },
  ],
  [
    'the analysis without a start date',
    {
      open: signedInAt('/admin/analytics', true),
      fill: { 'input[type="date"] >> nth=0': '' },
      submit: 'Oppdater',
      text: 'Velg et gyldig datointervall på inntil ett år.',
    },
  ],
  [
    'a release without a version',
    {
      open: signedInAt('/admin/updates', true),
      fill: { 'input[placeholder="Eksempel: 1.4.0"]': '' },
      submit: 'Publiser ny revisjon',
      text: 'Nyeste versjon må fylles ut.',
    },
  ],
  [
    'the AIS list with a short MMSI',
    {
      open: signedInAt('/admin/ais', true),
      fill: { 'input[placeholder="257123456"]': '2571' },
      submit: 'Legg til skip',
      text: 'MMSI må inneholde nøyaktig 9 sifre og kan ikke begynne med 0.',
    },
  ],
]

describe('a form filled in wrongly', () => {
  it.each(CASES)('%s says so in Norwegian', async (_name, { open, reveal, fill, submit, text }) => {
    const { page, close } = await open()
    const form = page.locator('.login-view').or(activePanel(page))
    if (reveal) await form.getByRole('button', { name: reveal }).click()
    const button = form.getByRole('button', { name: submit, exact: true })
    await expect.poll(() => button.isEnabled(), { timeout: scaled(15_000) }).toBe(true)
    for (const [field, value] of Object.entries(fill)) await form.locator(field).fill(value)
    await button.click()
    await expect.poll(() => form.getByRole('alert').allInnerTexts()).toContainEqual(expect.stringContaining(text))
    await close()
  })
})
