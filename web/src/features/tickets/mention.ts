// The @mention picker's rules: where a mention is being typed, which users it offers, and the text after one is
// chosen. Pure functions; the text field component reads the caret and calls them.
import type { TicketUser } from './ticketTypes'

export const MENTION_LIMIT = 8

export interface MentionContext {
  /** The position of the "@" that started the mention. */
  start: number
  /** What was typed after the "@", up to the caret. */
  query: string
}

const MENTION_BEFORE_CARET = /(?:^|\s)@([^@\n]{0,60})$/

/** The mention being typed before the caret: an "@" at the start or after whitespace, then up to 60 characters. */
export function mentionContext(text: string, caret: number): MentionContext | null {
  const before = text.slice(0, Math.max(0, caret))
  const match = MENTION_BEFORE_CARET.exec(before)
  if (!match) return null
  const query = match[1]
  return { start: before.length - query.length - 1, query }
}

const present = (value: unknown): value is string => typeof value === 'string' && value !== ''

/** The users a query offers: a name containing it (nb lower case, no folding), nameless users never, first 8. */
export function mentionCandidates(query: string, users: readonly TicketUser[]): TicketUser[] {
  const wanted = query.toLocaleLowerCase('nb-NO')
  const found: TicketUser[] = []
  for (const user of users) {
    const names = [user.username, user.name, user.full_name].filter(present)
    if (names.length === 0) continue
    if (!names.some((name) => name.toLocaleLowerCase('nb-NO').includes(wanted))) continue
    found.push(user)
    if (found.length === MENTION_LIMIT) break
  }
  return found
}

/** The bold name of an entry: full name, else name, else user name. */
export function mentionDisplayName(user: TicketUser): string {
  return [user.full_name, user.name, user.username].find(present) ?? ''
}

/** The text put in for a user: "@" and the user name, else the full name, else the name. */
export function mentionText(user: TicketUser): string {
  return `@${[user.username, user.full_name, user.name].find(present) ?? ''}`
}

/** The text with the typed mention replaced by the user's, and where the caret goes after it. */
export function insertMention(
  text: string,
  caret: number,
  context: MentionContext,
  user: TicketUser,
): { text: string; caret: number } {
  const mention = mentionText(user)
  const tail = text.slice(caret)
  const separator = tail === '' || !/^[\s.,!?;:)]/.test(tail) ? ' ' : ''
  const head = text.slice(0, context.start) + mention + separator
  return { text: head + tail, caret: head.length }
}
