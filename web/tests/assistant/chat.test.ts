import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import {
  useAssistantChat,
  NEW_CONVERSATION_NOTICE,
  EMPTY_CONVERSATION_NOTICE,
} from '@/features/assistant/useAssistantChat'
import { ANSWER_STALL_MESSAGE } from '@/features/assistant/aiClient'
import { fedStream, line, streamOf, type FedStream } from './streams'
import { json, signInWithFetch } from '../support/fakeService'
import { waitFor } from '../support/testTime'

type Call = { url: string; init?: RequestInit }
const calls: Call[] = []
let chatReply: (init?: RequestInit) => Promise<Response>
let listReply: () => Promise<Response>
let conversationReply: (id: string) => Promise<Response>

const list = [{ id: 7, title: ' Feil på vinsj ', preview: 'Trykket faller', updated_at: '2026-12-01T10:00:00Z' }]

beforeEach(() => {
  calls.length = 0
  listReply = async () => json({ success: true, data: list })
  conversationReply = async () => json({ success: true, data: { id: 7, messages: [] } })
  chatReply = async () => new Response(streamOf([]))
  signInWithFetch(async (url: string, init?: RequestInit) => {
    calls.push({ url, init })
    const path = url.slice(API_BASE_V3.length)
    if (path === '/ai/chat') return chatReply(init)
    if (path === '/ai/conversations') return listReply()
    return conversationReply(path.split('/').pop()!)
  })
  vi.spyOn(console, 'error').mockImplementation(() => {})
})
afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllGlobals()
  vi.restoreAllMocks()
})

const chatCalls = () => calls.filter((c) => c.url.endsWith('/ai/chat'))
const listCalls = () => calls.filter((c) => c.url.endsWith('/ai/conversations'))
const sentBody = (i = 0) => JSON.parse(String(chatCalls()[i].init?.body))

/** A chat whose answer arrives as the given chunks. */
async function ask(chunks: string[], question = '  Hvorfor stopper vinsjen?  ') {
  const chat = useAssistantChat()
  chatReply = async () => new Response(streamOf(chunks))
  chat.composerText.value = question
  await chat.sendChatMessage()
  return chat
}
const answerOf = (chat: ReturnType<typeof useAssistantChat>) => chat.chatMessages.value.at(-1)!

describe('an answer', () => {
  it('streams deltas, then the done event replaces the text, sets the conversation and reloads the list', async () => {
    const sources = [{ id: 's1', type: 'manual', title: 'Håndbok' }]
    const chat = await ask([
      line({ type: 'start', conversation_id: 41 }),
      line({ type: 'delta', delta: 'Sjekk ' }) + line({ type: 'delta', delta: 'trykket.' }),
      line({ type: 'done', conversation_id: 42, message: { id: 900, content: 'Sjekk **trykket**.', sources } }),
    ])
    expect(sentBody()).toEqual({ message: 'Hvorfor stopper vinsjen?', conversation_id: null })
    expect(new Headers(chatCalls()[0].init?.headers).get('Content-Type')).toBe('application/json')
    const [greeting, question, answer] = chat.chatMessages.value
    expect(greeting.content).toContain('Beskriv problemet så konkret som mulig.')
    expect([question.role, question.content]).toEqual(['user', 'Hvorfor stopper vinsjen?'])
    expect(answer).toMatchObject({ id: '900', role: 'assistant', content: 'Sjekk **trykket**.', sources })
    expect(chat.activeConversationId.value).toBe(42)
    expect(listCalls()).toHaveLength(1)
    expect(chat.conversationList.value[0]).toMatchObject({ id: '7', title: 'Feil på vinsj' })
    expect([chat.isSending.value, chat.answerStarted.value, chat.composerText.value]).toEqual([false, false, ''])
  })

  it.each<[string, string[], string]>([
    [
      'done without a message keeps the streamed text',
      [line({ type: 'delta', delta: 'Delvis' }), line({ type: 'done', conversation_id: 3 })],
      'Delvis',
    ],
    [
      'a delta after done appends to the final text',
      [line({ type: 'done', message: { content: 'Slutt' } }), line({ type: 'delta', delta: '!' })],
      'Slutt!',
    ],
    [
      'events of other types or none are ignored',
      [line({ type: 'ping' }), line({ delta: 'x' }), line(5), line(null), line({ type: 'delta', delta: 'ok' })],
      'ok',
    ],
    ['an empty delta changes nothing', [line({ type: 'delta', delta: '' }), line({ type: 'delta' })], ''],
    [
      'an error before any text',
      [line({ type: 'error', message: 'Modellen er nede.' })],
      'Kunne ikke hente svar fra ZELMO AI.\n\nModellen er nede.',
    ],
    [
      'an error after some text keeps it under a rule',
      [line({ type: 'delta', delta: 'Først' }), line({ type: 'error' })],
      'Først\n\n---\n\n**Svaret ble avbrutt:** AI-tjenesten svarte med en feil.',
    ],
    [
      'an error event as the unfinished last line',
      [line({ type: 'delta', delta: 'A' }), '{"type":"error","message":"Sist"}'],
      'A\n\n---\n\n**Svaret ble avbrutt:** Sist',
    ],
    ['a stream that just ends', [], ''],
  ])('%s', async (_name, chunks, content) => {
    const chat = await ask(chunks)
    expect(answerOf(chat).content).toBe(content)
    expect(chat.isSending.value).toBe(false)
  })

  it.each<[string, () => Promise<Response>, string]>([
    ['a reply without a body', async () => new Response(null), 'Serveren returnerte ingen stream.'],
    [
      'an HTTP failure with a message',
      async () => json({ success: false, message: 'Kvoten er brukt opp.' }, 429),
      'Kvoten er brukt opp.',
    ],
    ['an HTTP failure without one', async () => new Response('', { status: 502 }), 'Serveren svarte med HTTP 502.'],
    [
      'no connection',
      async () => Promise.reject(new TypeError('Failed to fetch')),
      'Fikk ikke kontakt med tjenesten. Sjekk nettverkstilkoblingen, eller prøv igjen om litt.',
    ],
  ])('fails in the slot on %s', async (_name, reply, reason) => {
    const chat = useAssistantChat()
    chatReply = reply
    chat.composerText.value = 'Spørsmål'
    await chat.sendChatMessage()
    expect(answerOf(chat).content).toBe(`Kunne ikke hente svar fra ZELMO AI.\n\n${reason}`)
    expect(chat.chatMessages.value.at(-2)!.content).toBe('Spørsmål')
    expect([chat.composerText.value, chat.isSending.value]).toEqual(['', false])
    expect(console.error).toHaveBeenCalledWith('AI-chat feilet:', expect.any(Error))
    expect(listCalls()).toHaveLength(0)
  })

  it('a sign-in that expired mid-chat sends the user to sign-in', async () => {
    const chat = useAssistantChat()
    chatReply = async () => json({ success: false }, 401)
    chat.composerText.value = 'Spørsmål'
    await chat.sendChatMessage()
    expect(answerOf(chat).content).toContain('Innloggingen er utløpt. Logg inn på nytt.')
    expect(window.location.hash).toMatch(/^#\/login\?redirect=/)
  })
})

describe('refusals', () => {
  it.each([
    ['empty', ''],
    ['blanks only', ' \n\t '],
  ])('a question that is %s is not sent', async (_name, text) => {
    const chat = useAssistantChat()
    chat.composerText.value = text
    expect(chat.canSend.value).toBe(false)
    await chat.sendChatMessage()
    expect(chatCalls()).toHaveLength(0)
    expect(chat.chatMessages.value).toHaveLength(1)
  })

  it('one question at a time, and no sending or opening while an answer arrives', async () => {
    const chat = useAssistantChat()
    const feed = fedStream()
    chatReply = async () => new Response(feed.stream)
    chat.composerText.value = 'Første'
    const first = chat.sendChatMessage()
    await waitFor(() => expect(chatCalls()).toHaveLength(1))
    chat.composerText.value = 'Andre'
    expect(chat.canSend.value).toBe(false)
    await chat.sendChatMessage()
    await chat.openConversation({ id: '7' })
    expect(chatCalls()).toHaveLength(1)
    expect(calls.filter((c) => c.url.includes('/ai/conversations/'))).toHaveLength(0)
    feed.close()
    await first
    expect(chat.composerText.value).toBe('Andre')
  })

  it('no sending while a conversation opens', async () => {
    const chat = useAssistantChat()
    let open!: (r: Response) => void
    conversationReply = () => new Promise((resolve) => (open = resolve))
    const opening = chat.openConversation({ id: '7' })
    expect(chat.openingConversationId.value).toBe(7)
    await waitFor(() => expect(open).toBeDefined())
    chat.composerText.value = 'Hei'
    await chat.sendChatMessage()
    expect(chatCalls()).toHaveLength(0)
    open(
      json({
        success: true,
        data: { id: 7, messages: [{ id: 1, role: 'user', content: 'Gammel', created_at: 'tull' }] },
      }),
    )
    await opening
    expect(chat.openingConversationId.value).toBeNull()
    expect(chat.chatMessages.value.map((m) => m.content)).toEqual(['Gammel'])
    expect(chat.activeConversationId.value).toBe(7)
  })

  it.each([['0'], ['-1'], ['x'], ['']])('a history entry with id "%s" is not opened', async (id) => {
    const chat = useAssistantChat()
    await chat.openConversation({ id })
    expect(calls).toHaveLength(0)
    expect(chat.openingConversationId.value).toBeNull()
  })
})

describe('"Ny samtale" during an answer', () => {
  it('stops the request, keeps the old answer out, and the next question starts a new conversation', async () => {
    const chat = useAssistantChat()
    const feed = fedStream()
    chatReply = async () => new Response(feed.stream)
    chat.composerText.value = 'Første'
    const first = chat.sendChatMessage()
    feed.push(line({ type: 'start', conversation_id: 77 }) + line({ type: 'delta', delta: 'Halv' }))
    await waitFor(() => expect(chat.answerStarted.value).toBe(true))
    expect(chat.activeConversationId.value).toBe(77)

    chat.composerText.value = 'utkast'
    chat.startNewConversation()
    expect(chat.chatMessages.value.map((m) => m.content)).toEqual([NEW_CONVERSATION_NOTICE])
    expect([chat.activeConversationId.value, chat.isSending.value, chat.composerText.value]).toEqual([null, false, ''])
    expect((chatCalls()[0].init?.signal as AbortSignal).aborted).toBe(true)
    await first
    expect(feed.cancelled).toBe(true)
    expect(chat.chatMessages.value.map((m) => m.content)).toEqual([NEW_CONVERSATION_NOTICE])
    expect(chat.activeConversationId.value).toBeNull()
    expect(console.error).not.toHaveBeenCalled()

    chat.composerText.value = 'Andre'
    chatReply = async () => new Response(streamOf([line({ type: 'delta', delta: 'Nytt svar' })]))
    await chat.sendChatMessage()
    expect(sentBody(1)).toEqual({ message: 'Andre', conversation_id: null })
    expect(answerOf(chat).content).toBe('Nytt svar')
  })
})

describe('time limits', () => {
  /** Lets promise work run (fake timers stay where they are) until the check holds. */
  async function until(check: () => boolean) {
    for (let i = 0; i < 200 && !check(); i++) await Promise.resolve()
    expect(check()).toBe(true)
  }

  async function sendWith(feed: FedStream | null) {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] })
    const chat = useAssistantChat()
    chatReply = (init) =>
      feed
        ? Promise.resolve(new Response(feed.stream))
        : new Promise((_, reject) =>
            init!.signal!.addEventListener('abort', () => reject(new DOMException('Aborted', 'AbortError'))),
          )
    chat.composerText.value = 'Hei'
    const done = chat.sendChatMessage()
    await until(() => chatCalls().length === 1)
    return { chat, done }
  }

  it("a reply that does not begin within 30 s fails with the shell's text", async () => {
    const { chat, done } = await sendWith(null)
    await vi.advanceTimersByTimeAsync(29_000)
    expect(answerOf(chat).content).toBe('')
    expect(chat.isSending.value).toBe(true)
    await vi.advanceTimersByTimeAsync(1_000)
    await done
    expect(answerOf(chat).content).toBe(
      'Kunne ikke hente svar fra ZELMO AI.\n\nTjenesten svarte ikke innen 30 sekunder. Prøv igjen.',
    )
  })

  it('90 s without bytes fails the answer and frees the composer; time in a handler does not count', async () => {
    const feed = fedStream()
    let finishList!: () => void
    listReply = () => new Promise((resolve) => (finishList = () => resolve(json({ success: true, data: [] }))))
    const { chat, done } = await sendWith(feed)
    feed.push(line({ type: 'delta', delta: 'Start' }))
    await vi.advanceTimersByTimeAsync(89_000)
    feed.push(line({ type: 'done', message: { content: 'Ferdig' } }))
    await until(() => listCalls().length === 1)
    await vi.advanceTimersByTimeAsync(200_000) // the list reload takes its time
    finishList()
    await vi.advanceTimersByTimeAsync(89_999)
    expect(chat.isSending.value).toBe(true)
    await vi.advanceTimersByTimeAsync(1)
    await done
    expect(answerOf(chat).content).toBe(`Ferdig\n\n---\n\n**Svaret ble avbrutt:** ${ANSWER_STALL_MESSAGE}`)
    expect(feed.cancelled).toBe(true)
    expect(chat.isSending.value).toBe(false)
  })

  it("a connection cut in the middle of an answer ends with our text, not the browser's", async () => {
    const feed = fedStream()
    const { chat, done } = await sendWith(feed)
    feed.push(line({ type: 'delta', delta: 'Halvveis' }))
    await until(() => answerOf(chat).content === 'Halvveis')
    feed.fail(new TypeError('network error'))
    await done
    expect(answerOf(chat).content).toBe(
      'Halvveis\n\n---\n\n**Svaret ble avbrutt:** Forbindelsen til AI-tjenesten ble brutt.',
    )
  })
})

describe('history', () => {
  it.each<[string, () => Promise<Response>, string]>([
    ['a reply that is not JSON', async () => new Response('<html>'), 'Serveren returnerte et ugyldig svar.'],
    [
      'success false with a message',
      async () => json({ success: false, message: 'Nede for vedlikehold.' }),
      'Nede for vedlikehold.',
    ],
    ['success false without one', async () => json({ success: false }), 'Forespørselen feilet.'],
    [
      'data that is not a list',
      async () => json({ success: true, data: { id: 1 } }),
      'Serveren returnerte et ugyldig svar.',
    ],
    ['an HTTP failure', async () => json({ message: 'Ingen tilgang til AI.' }, 500), 'Ingen tilgang til AI.'],
  ])('a failed list load on %s empties the list and shows the text', async (_name, reply, text) => {
    const chat = useAssistantChat()
    await chat.loadConversations()
    expect(chat.conversationList.value).toHaveLength(1)
    listReply = reply
    await chat.loadConversations()
    expect([chat.conversationList.value, chat.historyError.value, chat.historyLoading.value]).toEqual([[], text, false])
    expect(console.error).toHaveBeenCalledWith('Kunne ikke hente AI-historikk:', expect.any(Error))
  })

  it('summaries: trimmed titles with the fallback, previews, and unreadable times as now', async () => {
    listReply = async () =>
      json({
        success: true,
        data: [
          { id: 3, title: '  ', updated_at: 'aldri' },
          { id: 4, title: 'T', preview: ' P ', updated_at: '2026-01-02T03:04:05Z' },
        ],
      })
    const chat = useAssistantChat()
    const before = Date.now()
    await chat.loadConversations()
    const [a, b] = chat.conversationList.value
    expect([a.id, a.title, a.preview]).toEqual(['3', 'Ny samtale', ''])
    expect(a.updatedAt.getTime()).toBeGreaterThanOrEqual(before)
    expect([b.title, b.preview, b.updatedAt.toISOString()]).toEqual(['T', 'P', '2026-01-02T03:04:05.000Z'])
  })

  it('opening: an empty conversation shows the notice; a failure keeps the thread and shows its text', async () => {
    const chat = useAssistantChat()
    await chat.openConversation({ id: '7' })
    expect(chat.chatMessages.value.map((m) => m.content)).toEqual([EMPTY_CONVERSATION_NOTICE])
    expect(chat.activeConversationId.value).toBe(7)

    conversationReply = async () => json({ success: false, message: 'Fant ikke samtalen.' }, 404)
    const thread = chat.chatMessages.value
    await chat.openConversation({ id: '8' })
    expect(chat.chatMessages.value).toBe(thread)
    expect([chat.activeConversationId.value, chat.historyError.value]).toEqual([7, 'Fant ikke samtalen.'])
  })
})
