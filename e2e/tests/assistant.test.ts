// The assistant chat against the program in serve mode and the stand-in's streamed answers: an answer that grows
// while it arrives, the failures of a stream (cut, malformed, stalled, no reply), "Ny samtale" mid-answer, links
// in answers, and an expired sign-in.
import { describe, expect, it } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { routeOf } from '../support/session'
import { questionsOf, revokeSessions, scriptNextAnswer, type TestUser } from '../support/standin'
import { scaled } from '../support/testTime'

const suite = useProgramAndBrowser()

const composer = (page: Page) => page.locator('.ai-composer-input')
const lastAnswer = (page: Page) => page.locator('.from-assistant .chat-content').last()
const waitingRow = (page: Page) => page.locator('.ai-waiting')
const answerText = async (page: Page) => ((await lastAnswer(page).textContent()) ?? '').trim()
const line = (event: unknown) => JSON.stringify(event) + '\n'

interface Opened {
  context: BrowserContext
  page: Page
  user: TestUser
}

/** A signed-in user on the assistant page; with `clock`, the page's timers run on Playwright's clock. */
async function openAssistant(options: { clock?: boolean } = {}): Promise<Opened> {
  const { context, page, user } = await suite.openSignedIn({
    beforeLoad: async (page) => {
      if (options.clock) await page.clock.install()
    },
    route: '/tools/zelmo-ai',
  })
  await expect
    .poll(() => page.locator('.ai-history-body').textContent(), { timeout: scaled(15_000) })
    .toBe('Ingen samtaler funnet.')
  return { context, page, user }
}

async function ask(page: Page, question: string): Promise<void> {
  await composer(page).fill(question)
  await composer(page).press('Enter')
}

/** Records every distinct text of the answer to the thread's question from now on. */
async function recordAnswerTexts(page: Page): Promise<() => Promise<string[]>> {
  await page.evaluate(() => {
    const seen: string[] = []
    ;(window as unknown as { __answerTexts: string[] }).__answerTexts = seen
    const thread = document.querySelector('.ai-thread')!
    new MutationObserver(() => {
      const answers = thread.querySelectorAll('.from-user ~ .from-assistant .chat-content')
      const text = (answers[answers.length - 1]?.textContent ?? '').trim()
      if (text && seen[seen.length - 1] !== text) seen.push(text)
    }).observe(thread, { childList: true, subtree: true, characterData: true })
  })
  return () => page.evaluate(() => (window as unknown as { __answerTexts: string[] }).__answerTexts)
}

describe('the assistant chat', () => {
  it('shows the waiting row, grows the answer over several renders, and then reloads the history', async () => {
    const { context, page, user } = await openAssistant()
    await scriptNextAnswer(user.email, {
      script: {
        steps: [
          { text: line({ type: 'start', conversation_id: 0 }).replace('0', '{conversation_id}') },
          { delayMs: 600, text: line({ type: 'delta', delta: 'Første' }) },
          { delayMs: 400, text: line({ type: 'delta', delta: ' andre' }) },
          { delayMs: 400, text: line({ type: 'delta', delta: ' tredje' }) },
          {
            delayMs: 400,
            text: line({
              type: 'done',
              conversation_id: 0,
              message: { id: 1, content: 'Endelig **svar**', sources: [{ id: 's', type: 'manual', title: 'HL40' }] },
            }).replace('"conversation_id":0', '"conversation_id":{conversation_id}'),
          },
        ],
        answer: 'Endelig **svar**',
      },
    })
    const texts = await recordAnswerTexts(page)
    await ask(page, '  Vinsjen stopper under last  ')
    await expect.poll(() => waitingRow(page).textContent()).toContain('Behandler forespørselen…')
    expect(await page.locator('.ai-send').textContent()).toContain('Sender…')
    expect(await composer(page).isDisabled()).toBe(true)

    await expect
      .poll(async () => (await lastAnswer(page).innerHTML()).trim(), { timeout: scaled(10_000) })
      .toBe('<p>Endelig <strong>svar</strong></p>')
    expect(await texts()).toEqual(['Første', 'Første andre', 'Første andre tredje', 'Endelig svar'])
    await expect
      .poll(() => page.locator('.ai-history-entry.active .ai-history-title').textContent())
      .toBe('Vinsjen stopper under last')
    expect(await page.locator('.ai-history-count').textContent()).toBe('1')
    expect(await page.locator('.chat-source-badge').textContent()).toBe('M')
    expect(await waitingRow(page).count()).toBe(0)
    expect(await composer(page).isEnabled()).toBe(true)
    expect(await questionsOf(user.email)).toEqual([
      { userEmail: user.email, message: 'Vinsjen stopper under last', conversation_id: null },
    ])
    await context.close()
  })

  it.each([
    [
      'a cut stream keeps the partial answer',
      'cut',
      /^Første del av svaret,\s*Svaret ble avbrutt: Forbindelsen til AI-tjenesten ble brutt\.$/,
    ],
    ['a malformed line is skipped', 'malformed', /^Før etter\.$/],
    ['a slow first byte still answers', 'slow-first-byte', /^Her er et forslag til feilsøking/],
    ['"ø" split between chunks arrives whole', 'split-utf8', /^Blø$/],
    [
      'an error event after text',
      'error',
      /^Første del av svaret,\s*Svaret ble avbrutt:\s*Modellen er overbelastet\.$/,
    ],
  ])('%s', async (_name, scenario, expected) => {
    const { context, page, user } = await openAssistant()
    await scriptNextAnswer(user.email, { scenario })
    await ask(page, 'Hva nå?')
    await expect.poll(() => answerText(page), { timeout: scaled(15_000) }).toMatch(expected)
    await expect.poll(() => composer(page).isEnabled(), { timeout: scaled(10_000) }).toBe(true)
    if (scenario === 'cut' || scenario === 'error') expect(await lastAnswer(page).locator('hr').count()).toBe(1)
    await context.close()
  })

  it('a stalled answer fails after 90 s without bytes, and a reply that never begins after 30 s', async () => {
    const { context, page, user } = await openAssistant({ clock: true })
    await scriptNextAnswer(user.email, { scenario: 'stall' })
    await ask(page, 'Stopper det?')
    await expect.poll(() => answerText(page)).toBe('Første del av svaret,')
    await page.clock.fastForward(60_000)
    expect(await composer(page).isDisabled()).toBe(true)
    await page.clock.fastForward(31_000)
    await expect.poll(() => answerText(page)).toMatch(/Svaret ble avbrutt:\s*AI-tjenesten sluttet å svare\.$/)
    expect(await composer(page).isEnabled()).toBe(true)

    await scriptNextAnswer(user.email, { scenario: 'silent' })
    await ask(page, 'Er du der?')
    await expect.poll(() => waitingRow(page).count()).toBe(1)
    await page.clock.fastForward(31_000)
    await expect
      .poll(async () => (await lastAnswer(page).innerText()).trim())
      .toBe('Kunne ikke hente svar fra ZELMO AI.\n\nTjenesten svarte ikke innen 30 sekunder. Prøv igjen.')
    await context.close()
  })

  it('"Ny samtale" mid-answer stops it; the next question starts a new conversation', async () => {
    const { context, page, user } = await openAssistant()
    await scriptNextAnswer(user.email, { scenario: 'stall' })
    await ask(page, 'Første spørsmål')
    await expect.poll(() => answerText(page)).toBe('Første del av svaret,')
    await page.getByRole('button', { name: 'Ny samtale' }).click()
    expect((await page.locator('.chat-content').allTextContents()).map((t) => t.trim())).toEqual([
      'Ny samtale startet. Hva kan jeg hjelpe deg med?',
    ])
    expect(await composer(page).isEnabled()).toBe(true)

    await ask(page, 'Andre spørsmål')
    await expect.poll(() => answerText(page), { timeout: scaled(10_000) }).toMatch(/^Her er et forslag/)
    const questions = await questionsOf(user.email)
    expect(questions.map((q) => [q.message, q.conversation_id])).toEqual([
      ['Første spørsmål', null],
      ['Andre spørsmål', null],
    ])
    await context.close()
  })

  it('a link in an answer opens a new window; the app keeps its address and thread', async () => {
    const { context, page, user } = await openAssistant()
    await ask(page, 'Hvor er manualen?')
    await expect.poll(() => lastAnswer(page).locator('a').count(), { timeout: scaled(10_000) }).toBe(1)
    const address = page.url()
    const [popup] = await Promise.all([context.waitForEvent('page'), lastAnswer(page).locator('a').click()])
    expect(popup.url()).toMatch(/^http:\/\/127\.0\.0\.1:18500\/manual/)
    expect(page.url()).toBe(address)
    expect((await page.locator('.from-user .chat-content').textContent())?.trim()).toBe('Hvor er manualen?')
    expect((await questionsOf(user.email)).length).toBe(1)
    await context.close()
  })

  it('an expired sign-in leads to sign-in', async () => {
    const { context, page, user } = await openAssistant()
    await revokeSessions(user.email)
    // At once, so the question is what meets the refusal (a heartbeat of the visit log may meet it otherwise).
    await page.evaluate(() => {
      const box = document.querySelector<HTMLTextAreaElement>('.ai-composer-input')
      if (!box) return
      box.value = 'Er jeg logget inn?'
      box.dispatchEvent(new Event('input'))
      box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }))
    })
    await expect.poll(() => routeOf(page)).toBe('/login?redirect=/tools/zelmo-ai')
    await context.close()
  })
})
