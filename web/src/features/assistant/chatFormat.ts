// How the chat page writes times, ages and source kinds, and how its history search narrows the list.
import { howLongAgo } from '@/lib/serviceTime'
import type { AiConversationSummary } from './aiClient'

const timeFormat = new Intl.DateTimeFormat('nb-NO', { hour: '2-digit', minute: '2-digit', hour12: false })
const dayMonthFormat = new Intl.DateTimeFormat('nb-NO', { day: '2-digit', month: '2-digit' })

/** Hour and minute on the 24-hour clock ("09:07"), whatever the day. */
export function formatMessageTime(time: Date): string {
  return timeFormat.format(time)
}

/** How long ago a conversation changed: "Nå", "12 min", "3 t", "I går", "4 dager", else day and month. */
export function formatConversationAge(updatedAt: Date, now: Date = new Date()): string {
  return howLongAgo(updatedAt.getTime(), now.getTime(), {
    underAMinute: 'Nå',
    minutes: (count) => `${count} min`,
    hours: (count) => `${count} t`,
    days: (count) => (count === 1 ? 'I går' : `${count} dager`),
    weekOrOlder: dayMonthFormat.format,
  })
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
