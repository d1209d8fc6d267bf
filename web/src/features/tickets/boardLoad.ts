// One load of the ticket board: the six lists asked for together, applied together once all have settled.
import { errorText } from '@/lib/errorText'
import { listTicketShips, listTicketStatuses, listTickets, listTicketUsers } from './ticketClient'
import { mergeTicketLists } from './boardLogic'
import type { Ticket, TicketShip, TicketStatusOption, TicketUser } from './ticketTypes'

export const BOARD_LOAD_FALLBACK = 'Kunne ikke hente supportsaker.'

export interface BoardClient {
  listTickets: typeof listTickets
  listTicketShips: typeof listTicketShips
  listTicketUsers: typeof listTicketUsers
  listTicketStatuses: typeof listTicketStatuses
}

export const boardClient: BoardClient = { listTickets, listTicketShips, listTicketUsers, listTicketStatuses }

export type BoardLoadResult =
  | { ok: false; error: string }
  | {
      ok: true
      tickets: Ticket[]
      ships: TicketShip[]
      users: TicketUser[]
      statuses: TicketStatusOption[]
      partial: boolean
    }

const listOr = <T>(result: PromiseSettledResult<T[]>): T[] | null =>
  result.status === 'fulfilled' ? (Array.isArray(result.value) ? result.value : []) : null

/**
 * Starts the six calls at once and waits for all. A failed ticket list fails the load with the first failure's
 * text (NEW, ACTIVE, ARCHIVE) and drops everything else; a failed ship, user or status list leaves an empty list
 * and marks the result partial.
 */
export async function loadBoardLists(client: BoardClient = boardClient): Promise<BoardLoadResult> {
  const [fresh, active, archive, ships, users, statuses] = await Promise.allSettled([
    client.listTickets({ group: 'NEW' }),
    client.listTickets({ group: 'ACTIVE' }),
    client.listTickets({ group: 'ARCHIVE' }),
    client.listTicketShips(),
    client.listTicketUsers(),
    client.listTicketStatuses(),
  ])
  const lists = [fresh, active, archive]
  const failed = lists.find((result) => result.status === 'rejected')
  if (failed) {
    const reason = (failed as PromiseRejectedResult).reason
    return { ok: false, error: reason instanceof Error ? errorText(reason, BOARD_LOAD_FALLBACK) : BOARD_LOAD_FALLBACK }
  }
  const shipList = listOr(ships)
  const userList = listOr(users)
  const statusList = listOr(statuses)
  return {
    ok: true,
    tickets: mergeTicketLists(lists.map((result) => listOr(result) ?? [])),
    ships: shipList ?? [],
    users: userList ?? [],
    statuses: statusList ?? [],
    partial: shipList === null || userList === null || statusList === null,
  }
}
