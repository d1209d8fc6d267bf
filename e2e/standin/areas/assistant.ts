// The AI assistant: each user's conversations, and the chat question answered as newline-delimited JSON events
// (start, delta, done, error), streamed chunk by chunk. The stand-in's "assistant" writes a short Markdown answer;
// a test control (or a question that begins with "/scenario NAME", for tries by hand) scripts the next answer as
// timed writes of exact bytes, so cut, stalled, malformed and split streams can be served.
import { HttpError, objectBody, ok, streamed, type ReplyStream, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import type { User } from '../users'

const MAX_QUESTION = 20_000
const MAX_CONVERSATIONS_PER_USER = 500

export interface AiSource {
  id: string
  type: string
  title: string
  detail?: string
}

interface StoredMessage {
  id: number
  role: 'user' | 'assistant'
  content: string
  created_at: string
  sources: AiSource[] | null
}

interface Conversation {
  id: number
  userId: number
  title: string
  preview: string
  updated_at: string
  messages: StoredMessage[]
}

/** One timed write of a scripted answer. `text` may hold "{conversation_id}" and "{message_id}". */
export interface ScriptStep {
  /** Wait before this step, in milliseconds. */
  delayMs?: number
  text?: string
  /** Raw bytes as base64, for characters cut between chunks. */
  base64?: string
  /** Ends the connection here without finishing the reply. */
  cut?: boolean
}

export interface ScriptedAnswer {
  /** Wait before the reply begins (status and headers), in milliseconds. */
  headerDelayMs?: number
  steps: ScriptStep[]
  /** The answer the service keeps for the conversation, if the script has one. */
  answer?: string
  sources?: AiSource[]
}

const line = (event: unknown) => JSON.stringify(event) + '\n'
const start = () =>
  line({ type: 'start', conversation_id: '{conversation_id}' }).replace('"{conversation_id}"', '{conversation_id}')
const done = (content: string, sources: AiSource[] = []) =>
  line({ type: 'done', conversation_id: 0, message: { id: 0, content, sources } })
    .replace('"conversation_id":0', '"conversation_id":{conversation_id}')
    .replace('"id":0', '"id":{message_id}')
const deltas = (text: string, size: number, delayMs = 0): ScriptStep[] => {
  const steps: ScriptStep[] = []
  for (let i = 0; i < text.length; i += size)
    steps.push({ delayMs, text: line({ type: 'delta', delta: text.slice(i, i + size) }) })
  return steps
}

const SAMPLE_SOURCES: AiSource[] = [
  { id: 'manual-hl40', type: 'manual', title: 'HL40 Brukermanual', detail: 'Kapittel 6: Hydraulikk' },
  { id: 'ticket-1187', type: 'ticket', title: 'Sak 1187: Vinsj stopper under last', detail: 'MS Nordkapp' },
  { id: 'doc-ventil', type: 'document', title: 'Ventilblokk HL60 – tegning' },
]

/** A text of exactly `length` characters, Markdown paragraphs with Norwegian letters. */
export function longAnswer(length = 40_000): string {
  const piece = 'Kontroller trykket på **ventilblokka** før du løfter; æøå ÆØÅ. '
  let text = ''
  for (let n = 1; text.length < length; n++) text += n % 12 === 0 ? `\n\n## Punkt ${n}\n\n` : piece
  return text.slice(0, length)
}

/** The named scenarios, for tests and for tries by hand. */
export function scenario(name: string, question: string): ScriptedAnswer | null {
  const answer = `Her er et forslag til feilsøking for «${question.slice(0, 80)}»:\n\n1. Sjekk **hydraulikktrykket**.\n2. Se etter lekkasje ved ventilblokka.\n\nSe også http://127.0.0.1:18500/manual for detaljer.`
  const normal = (delayMs: number): ScriptedAnswer => ({
    steps: [{ text: start() }, ...deltas(answer, 12, delayMs), { text: done(answer, SAMPLE_SOURCES) }],
    answer,
    sources: SAMPLE_SOURCES,
  })
  const partial = 'Første del av svaret, '
  switch (name) {
    case 'normal':
      return normal(30)
    case 'slow-first-byte':
      return { ...normal(30), headerDelayMs: 4_000 }
    case 'stall':
      // Bounded: the stream ends by itself after two minutes.
      return { steps: [{ text: start() }, { text: line({ type: 'delta', delta: partial }) }, { delayMs: 120_000 }] }
    case 'silent':
      return { headerDelayMs: 60_000, steps: [] }
    case 'cut':
      return {
        steps: [
          { text: start() },
          { text: line({ type: 'delta', delta: partial }) },
          { delayMs: 200, text: '{"type":"delta","del' },
          { delayMs: 50, cut: true },
        ],
      }
    case 'malformed':
      return {
        steps: [
          { text: start() },
          { text: line({ type: 'delta', delta: 'Før ' }) },
          { text: 'dette er ikke JSON\n' },
          { text: line({ type: 'delta', delta: 'etter.' }) },
          { text: done('Før etter.') },
        ],
        answer: 'Før etter.',
      }
    case 'error':
      return {
        steps: [
          { text: start() },
          { text: line({ type: 'delta', delta: partial }) },
          { delayMs: 100, text: line({ type: 'error', message: 'Modellen er overbelastet.' }) },
        ],
      }
    case 'error-first':
      return { steps: [{ text: line({ type: 'error', message: 'Modellen er overbelastet.' }) }] }
    case 'split-utf8': {
      const bytes = Buffer.from(line({ type: 'delta', delta: 'Blø' }))
      const at = bytes.indexOf(0xc3) + 1
      return {
        steps: [
          { text: start() },
          { base64: bytes.subarray(0, at).toString('base64') },
          { delayMs: 100, base64: bytes.subarray(at).toString('base64') },
          { delayMs: 100, text: done('Blø') },
        ],
        answer: 'Blø',
      }
    }
    case 'long': {
      const text = longAnswer()
      return { steps: [{ text: start() }, ...deltas(text, 20), { text: done(text) }], answer: text }
    }
    default:
      return null
  }
}

export const SCENARIOS = [
  'normal',
  'slow-first-byte',
  'stall',
  'silent',
  'cut',
  'malformed',
  'error',
  'error-first',
  'split-utf8',
  'long',
]

function positiveId(text: string): number {
  if (!/^[1-9]\d{0,9}$/.test(text)) throw new HttpError(404, 'Fant ikke samtalen.')
  return Number(text)
}

export const assistantArea: AreaFactory = ({ users }) => {
  let conversations: Conversation[] = []
  let nextConversationId = 1
  let nextMessageId = 1
  /** Scripted next answers, by user id. */
  let scripted = new Map<number, ScriptedAnswer[]>()
  /** What every chat request asked, for tests. */
  let questions: Array<{ userEmail: string; message: string; conversation_id: number | null }> = []

  const ownConversation = (user: User, id: number) => {
    const found = conversations.find((c) => c.id === id && c.userId === user.id)
    if (!found) throw new HttpError(404, 'Fant ikke samtalen.')
    return found
  }

  const addMessage = (
    conversation: Conversation,
    role: StoredMessage['role'],
    content: string,
    sources: AiSource[] | null,
  ) => {
    const message = { id: nextMessageId++, role, content, created_at: new Date().toISOString(), sources }
    conversation.messages.push(message)
    conversation.updated_at = message.created_at
    if (role === 'assistant') conversation.preview = content.replace(/\s+/g, ' ').trim().slice(0, 140)
    return message
  }

  function seedSamples(user: User) {
    if (user.email !== 'ola.nordmann@zelmo.no' || conversations.some((c) => c.userId === user.id)) return
    const hoursAgo = (h: number) => new Date(Date.now() - h * 3_600_000).toISOString()
    const samples: Array<[string, string, string, number]> = [
      [
        'Feil på vinsjbrems',
        'Bremsen på HL40 slipper ikke etter stopp.',
        'Kontroller **bremsetrykket** og pilotventilen.',
        2,
      ],
      [
        'Thruster varsler overtemperatur',
        'Thrusteren gir alarm om høy temperatur etter en time.',
        'Sjekk kjølevannet og filteret.',
        30,
      ],
      [
        'Ventilblokk HL60',
        'Hvor sitter avlastningsventilen?',
        'Den sitter på oversiden av blokka, se tegningen.',
        24 * 9,
      ],
    ]
    for (const [title, question, answer, age] of samples) {
      const conversation: Conversation = {
        id: nextConversationId++,
        userId: user.id,
        title,
        preview: '',
        updated_at: '',
        messages: [],
      }
      addMessage(conversation, 'user', question, null)
      addMessage(conversation, 'assistant', answer, SAMPLE_SOURCES.slice(0, 2))
      for (const m of conversation.messages) m.created_at = hoursAgo(age)
      conversation.updated_at = hoursAgo(age)
      conversations.push(conversation)
    }
  }

  function conversationFor(user: User, requested: unknown, question: string): Conversation {
    if (requested === null || requested === undefined) {
      const mine = conversations.filter((c) => c.userId === user.id)
      if (mine.length >= MAX_CONVERSATIONS_PER_USER) conversations.splice(conversations.indexOf(mine[0]), 1)
      const conversation: Conversation = {
        id: nextConversationId++,
        userId: user.id,
        title: question.replace(/\s+/g, ' ').slice(0, 60),
        preview: '',
        updated_at: new Date().toISOString(),
        messages: [],
      }
      conversations.push(conversation)
      return conversation
    }
    if (typeof requested !== 'number' || !Number.isInteger(requested))
      throw new HttpError(400, 'Ugyldig felt: conversation_id.')
    return ownConversation(user, requested)
  }

  async function play(out: ReplyStream, script: ScriptedAnswer, conversation: Conversation, messageId: number) {
    for (const step of script.steps) {
      if (step.delayMs) await out.pause(step.delayMs)
      if (out.gone) return
      if (step.cut) return out.cut()
      if (step.base64) await out.write(Buffer.from(step.base64, 'base64'))
      if (step.text) {
        await out.write(
          step.text
            .replaceAll('{conversation_id}', String(conversation.id))
            .replaceAll('{message_id}', String(messageId)),
        )
      }
    }
    // The service keeps the answer once it has been given in full.
    if (script.answer !== undefined && !out.gone)
      addMessage(conversation, 'assistant', script.answer, script.sources ?? [])
  }

  function chat(req: StandinRequest) {
    const user = users.authenticate(req)
    seedSamples(user)
    const body = objectBody(req)
    if (typeof body.message !== 'string' || !body.message.trim()) throw new HttpError(400, 'message må oppgis.')
    if (body.message.length > MAX_QUESTION) throw new HttpError(400, 'Spørsmålet er for langt.')
    const question = body.message
    const conversation = conversationFor(user, body.conversation_id, question)
    questions.push({
      userEmail: user.email,
      message: question,
      conversation_id: (body.conversation_id as number | null) ?? null,
    })
    addMessage(conversation, 'user', question, null)

    const byHand = /^\/scenario\s+(\S+)/.exec(question)
    const queue = scripted.get(user.id)
    const script = queue?.shift() ?? (byHand && scenario(byHand[1], question)) ?? scenario('normal', question)!
    const messageId = nextMessageId++
    return streamed(
      async (out) => {
        if (script.headerDelayMs) await out.pause(script.headerDelayMs)
        await play(out, script, conversation, messageId)
      },
      { 'Content-Type': 'application/x-ndjson; charset=utf-8' },
    )
  }

  return {
    name: 'assistant',
    install({ api }) {
      api.get('/api/v3/ai/conversations', (req) => {
        const user = users.authenticate(req)
        seedSamples(user)
        const mine = conversations.filter((c) => c.userId === user.id)
        mine.sort((a, b) => b.updated_at.localeCompare(a.updated_at))
        return ok(mine.map(({ id, title, preview, updated_at }) => ({ id, title, preview, updated_at })))
      })
      api.get('/api/v3/ai/conversations/:id', (req) => {
        const user = users.authenticate(req)
        seedSamples(user)
        const { id, messages } = ownConversation(user, positiveId(req.params.id))
        return ok({ id, messages })
      })
      api.post('/api/v3/ai/chat', chat)
    },
    installTestControl(api, guard) {
      // {email, scenario} or {email, script}: the user's next answer.
      api.post('/__test/assistant/next', (req) => {
        guard(req)
        const body = objectBody(req)
        const user = users.find(String(body.email ?? ''))
        if (!user) throw new HttpError(404, 'Fant ikke brukeren.')
        const script =
          typeof body.scenario === 'string'
            ? scenario(body.scenario, String(body.question ?? 'spørsmålet'))
            : (body.script as ScriptedAnswer | undefined)
        if (!script || !Array.isArray(script.steps))
          throw new HttpError(400, `Ukjent scenario; kjente: ${SCENARIOS.join(', ')}.`)
        scripted.set(user.id, [...(scripted.get(user.id) ?? []), script])
        return ok()
      })
    },
    reset() {
      conversations = []
      nextConversationId = 1
      nextMessageId = 1
      scripted = new Map()
      questions = []
    },
    snapshot: () => ({
      questions,
      conversations: conversations.map((c) => ({ ...c, userEmail: users.byId(c.userId)?.email })),
    }),
  }
}
