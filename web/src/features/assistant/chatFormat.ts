// How the chat page writes times, ages and source kinds, and how its history search narrows the list.
import type { AiConversationSummary } from './aiClient'

const timeFormat = new Intl.DateTimeFormat('nb-NO', { hour: '2-digit', minute: '2-digit', hour12: false })
const dayMonthFormat = new Intl.DateTimeFormat('nb-NO', { day: '2-digit', month: '2-digit' })

/** Hour and minute on the 24-hour clock ("09:07"), whatever the day. */
export function formatMessageTime(time: Date): string {
  return timeFormat.format(time)
}

/** How long ago a conversation changed: "Nå", "12 min", "3 t", "I går", "4 dager", else day and month. */
export function formatConversationAge(updatedAt: Date, now: Date = new Date()): string {
  const minutes = Math.max(0, Math.floor((now.getTime() - updatedAt.getTime()) / 60_000))
  if (minutes < 1) return 'Nå'
  if (minutes < 60) return `${minutes} min`
  const hours = Math.floor(minutes / 60)
  if (hours < 24) return `${hours} t`
  const days = Math.floor(hours / 24)
  if (days === 1) return 'I går'
  if (days < 7) return `${days} dager`
  return dayMonthFormat.format(updatedAt)
}

/** The badge of a source chip: T for a support ticket, M for a user manual, D for any other document. */
export function sourceBadgeLetter(type: unknown): 'T' | 'M' | 'D' {
  if (type === 'ticket') return 'T'
  if (type === 'manual') return 'M'
  return 'D'
}

/** The entries whose title or preview holds the query, ignoring case only (ø matches only ø). */
export function filterConversations(list: AiConversationSummary[], query: string): AiConversationSummary[] {
  const needle = query.trim().toLowerCase()
  if (!needle) return list
  return list.filter((c) => c.title.toLowerCase().includes(needle) || c.preview.toLowerCase().includes(needle))
}
