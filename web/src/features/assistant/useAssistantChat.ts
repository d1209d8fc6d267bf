// The chat state of the assistant page and the four operations that change it. One set per page, in memory only.
import { computed, ref } from 'vue'
import {
  aiApiRequest,
  ANSWER_STALL_MS,
  errorTextOf,
  INVALID_REPLY_MESSAGE,
  openAnswerStream,
  parseServerTime,
  readAnswerStream,
  type AiChatMessage,
  type AiConversationSummary,
  type AiSource,
  type AiStreamEvent,
} from './aiClient'

export const GREETING =
  'Hei! Jeg kan hjelpe deg med tekniske spørsmål og feilsøking.\n\nBeskriv problemet så konkret som mulig.'
export const NEW_CONVERSATION_NOTICE = 'Ny samtale startet. Hva kan jeg hjelpe deg med?'
export const EMPTY_CONVERSATION_NOTICE = 'Denne samtalen inneholder ingen meldinger.'

type Scroll = (smooth: boolean) => void

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value)

const text = (value: unknown) => (typeof value === 'string' ? value : '')

export function assistantMessage(content: string, sources?: AiSource[]): AiChatMessage {
  return { id: crypto.randomUUID(), role: 'assistant', content, time: new Date(), ...(sources && { sources }) }
}

export function toSummary(entry: unknown): AiConversationSummary {
  const e = isObject(entry) ? entry : {}
  return {
    id: String(e.id),
    title: text(e.title).trim() || 'Ny samtale',
    preview: text(e.preview).trim(),
    updatedAt: parseServerTime(e.updated_at),
  }
}

export function toChatMessage(entry: unknown): AiChatMessage {
  const e = isObject(entry) ? entry : {}
  return {
    id: e.id === undefined || e.id === null ? crypto.randomUUID() : String(e.id),
    role: text(e.role),
    content: text(e.content),
    time: parseServerTime(e.created_at),
    sources: Array.isArray(e.sources) ? (e.sources as AiSource[]) : [],
  }
}

/** The conversation id of an event; anything but a number leaves the active conversation unchanged. */
const conversationIdOf = (value: unknown): number | null | undefined =>
  value === null || (typeof value === 'number' && Number.isFinite(value)) ? value : undefined

interface RunningAnswer {
  slot: AiChatMessage
  controller: AbortController
}

export function useAssistantChat(scrollChatToEnd: Scroll = () => {}) {
  const chatMessages = ref<AiChatMessage[]>([assistantMessage(GREETING)])
  const conversationList = ref<AiConversationSummary[]>([])
  const activeConversationId = ref<number | null>(null)
  const composerText = ref('')
  const isSending = ref(false)
  const answerStarted = ref(false)
  const historyQuery = ref('')
  const historyLoading = ref(false)
  const historyError = ref('')
  const openingConversationId = ref<number | null>(null)
  const canSend = computed(() => composerText.value.trim() !== '' && !isSending.value)

  let running: RunningAnswer | null = null

  async function loadConversations(): Promise<void> {
    historyLoading.value = true
    historyError.value = ''
    try {
      const data = await aiApiRequest<unknown>('/ai/conversations')
      if (!Array.isArray(data)) throw new Error(INVALID_REPLY_MESSAGE)
      conversationList.value = data.map(toSummary)
    } catch (error) {
      console.error('Kunne ikke hente AI-historikk:', error)
      conversationList.value = []
      historyError.value = errorTextOf(error, 'Kunne ikke hente historikken.')
    } finally {
      historyLoading.value = false
    }
  }

  async function openConversation(entry: Pick<AiConversationSummary, 'id'>): Promise<void> {
    if (isSending.value) return
    const id = Number(entry.id)
    if (!Number.isFinite(id) || id <= 0) return
    openingConversationId.value = id
    historyError.value = ''
    try {
      const data = await aiApiRequest<unknown>(`/ai/conversations/${id}`)
      if (!isObject(data)) throw new Error(INVALID_REPLY_MESSAGE)
      const messages = Array.isArray(data.messages) ? data.messages.map(toChatMessage) : []
      activeConversationId.value = conversationIdOf(data.id) ?? id
      chatMessages.value = messages.length ? messages : [assistantMessage(EMPTY_CONVERSATION_NOTICE)]
      scrollChatToEnd(false)
    } catch (error) {
      console.error('Kunne ikke åpne samtalen:', error)
      historyError.value = errorTextOf(error, 'Kunne ikke åpne samtalen.')
    } finally {
      openingConversationId.value = null
    }
  }

  const inThread = (slot: AiChatMessage) => chatMessages.value.includes(slot)

  /** The effect of one event of the answer stream; nothing once the answer's slot has left the thread. */
  async function handleStreamEvent(event: AiStreamEvent, slot: AiChatMessage): Promise<void> {
    if (!isObject(event) || !inThread(slot)) return
    switch (event.type) {
      case 'start': {
        const id = conversationIdOf(event.conversation_id)
        if (id !== undefined) activeConversationId.value = id
        return
      }
      case 'delta': {
        const delta = text(event.delta)
        if (!delta) return
        answerStarted.value = true
        slot.content += delta
        scrollChatToEnd(false)
        return
      }
      case 'done': {
        const id = conversationIdOf(event.conversation_id)
        if (id !== undefined) activeConversationId.value = id
        // Without a final message the streamed text stands.
        const message = isObject(event.message) ? event.message : null
        if (message) {
          if (message.id !== undefined && message.id !== null) slot.id = String(message.id)
          if (typeof message.content === 'string') slot.content = message.content
          slot.sources = Array.isArray(message.sources) ? (message.sources as AiSource[]) : []
        }
        await loadConversations()
        scrollChatToEnd(false)
        return
      }
      case 'error': {
        throw new Error(text(event.message) || 'AI-tjenesten svarte med en feil.')
      }
    }
  }

  function failAnswer(slot: AiChatMessage, error: unknown): void {
    console.error('AI-chat feilet:', error)
    if (!inThread(slot)) return
    // A reply cut while it is read fails with the browser's own English text (a TypeError): ours stands instead.
    const worded = error instanceof TypeError ? null : error
    if (!slot.content) {
      slot.content = `Kunne ikke hente svar fra ZELMO AI.\n\n${errorTextOf(worded, 'En ukjent feil oppstod.')}`
    } else {
      const reason = errorTextOf(worded, 'Forbindelsen til AI-tjenesten ble brutt.')
      slot.content += `\n\n---\n\n**Svaret ble avbrutt:** ${reason}`
    }
  }

  async function sendChatMessage(): Promise<void> {
    const question = composerText.value.trim()
    if (!question || isSending.value || openingConversationId.value !== null) return
    chatMessages.value.push({ id: crypto.randomUUID(), role: 'user', content: question, time: new Date() })
    composerText.value = ''
    isSending.value = true
    answerStarted.value = false
    scrollChatToEnd(true)
    chatMessages.value.push(assistantMessage('', []))
    const slot = chatMessages.value[chatMessages.value.length - 1]
    const answer: RunningAnswer = { slot, controller: new AbortController() }
    running = answer
    try {
      const reply = await openAnswerStream(question, activeConversationId.value, answer.controller.signal)
      if (!reply.body) throw new Error('Serveren returnerte ingen stream.')
      await readAnswerStream(reply.body, (event) => handleStreamEvent(event, slot), {
        idleLimitMs: ANSWER_STALL_MS,
        signal: answer.controller.signal,
      })
    } catch (error) {
      // An answer stopped by "Ny samtale" has left the thread; there is nothing to tell.
      if (!answer.controller.signal.aborted) failAnswer(slot, error)
    } finally {
      if (running === answer) {
        running = null
        isSending.value = false
        answerStarted.value = false
        scrollChatToEnd(false)
      }
    }
  }

  /** Starts afresh; an answer still arriving is stopped, so nothing of it reaches the new conversation. */
  function startNewConversation(): void {
    if (running) {
      running.controller.abort()
      running = null
      isSending.value = false
      answerStarted.value = false
    }
    activeConversationId.value = null
    composerText.value = ''
    chatMessages.value = [assistantMessage(NEW_CONVERSATION_NOTICE)]
    scrollChatToEnd(false)
  }

  return {
    chatMessages,
    conversationList,
    activeConversationId,
    composerText,
    isSending,
    answerStarted,
    historyQuery,
    historyLoading,
    historyError,
    openingConversationId,
    canSend,
    loadConversations,
    openConversation,
    sendChatMessage,
    startNewConversation,
    handleStreamEvent,
  }
}

export type AssistantChat = ReturnType<typeof useAssistantChat>
