// The support tickets as the dashboard reads them: the NEW and ACTIVE groups of GET /support/tickets, the status
// entries and the support users. Seeded sample: ten new and five active tickets, one of them assigned to a known
// support user under an older name, one with an unknown priority. Faults per user come from the ship register's
// test control (endpoint "support-tickets").
import { ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import { applyShipFaults, shipName } from './ships'

const SUPPORT_USERS = [
  { id: 1, username: 'Siri Støa', image_url: null },
  { id: 2, username: 'Øystein Åsheim', image_url: null },
  { id: 3, username: 'Kåre Bø', image_url: null },
]

// Labels the service knows; NO_RESPONSE_FROM_CUSTOMER has none, so the page's own text shows.
const STATUSES = [
  { value: 'OPEN', label: 'Åpen' },
  { value: 'IN_PROGRESS', label: 'Under arbeid' },
  { value: 'WAITING_CUSTOMER', label: 'Venter på kunde' },
  { value: 'NO_RESPONSE_FROM_CUSTOMER', label: '' },
  { value: 'RESOLVED', label: 'Løst' },
]
const ACTIVE_STATUSES = ['IN_PROGRESS', 'WAITING_CUSTOMER', 'WAITING_PARTS', 'NO_RESPONSE_FROM_CUSTOMER', 'IN_PROGRESS']
const PRODUCTS = [
  { product_name: 'Vinsj HL40', product_color: 'hsl(35 90% 50%)' },
  { product_name: 'Styremaskin', product_color: 'hsl(210 75% 50%)' },
  { product_name: null, product_color: null },
]

export function sampleTickets(now: number): { NEW: unknown[]; ACTIVE: unknown[] } {
  const ticket = (n: number, status: string, hoursAgo: number) => {
    const shipId = 10 + n
    const assigned = n % 3 === 0 ? SUPPORT_USERS[n % SUPPORT_USERS.length] : null
    return {
      id: 500 + n,
      ticket_number: n % 5 === 4 ? null : `T-${1000 + n}`,
      ship_id: shipId,
      ship_name: n % 6 === 5 ? null : shipName(shipId),
      short_comment: n % 7 === 6 ? null : `Sak ${n}: feil på ${n % 2 ? 'vinsj' : 'styring'} ved kai`,
      summary: '',
      // Ticket 3 carries priority 0, outside the scale.
      priority: n === 3 ? 0 : (n % 4) + 1,
      status,
      status_name: status,
      ...PRODUCTS[n % PRODUCTS.length],
      product_code: null,
      assigned_user_id: assigned?.id ?? null,
      // The ticket still holds an older name of its assignee; the support user list is what counts.
      assigned_user_name: assigned ? 'Gammelt Navn' : n % 4 === 1 ? 'Per Ytre' : null,
      assigned_user_image: null,
      comment_count: n % 3,
      created_at: new Date(now - (hoursAgo + 48) * 3_600_000).toISOString(),
      updated_at: n % 5 === 2 ? null : new Date(now - hoursAgo * 3_600_000).toISOString(),
    }
  }
  return {
    NEW: Array.from({ length: 10 }, (_, i) => ticket(i, 'OPEN', i * 5 + 1)),
    ACTIVE: Array.from({ length: 5 }, (_, i) => ticket(10 + i, ACTIVE_STATUSES[i], i * 3 + 2)),
  }
}

export const dashboardTicketsArea: AreaFactory = ({ users }) => {
  const signedIn = async (req: StandinRequest) => {
    const user = users.authenticate(req)
    await applyShipFaults(user.email, 'support-tickets')
  }
  return {
    name: 'dashboard-tickets',
    install({ api }) {
      api.get('/api/v3/support/tickets', async (req) => {
        await signedIn(req)
        const tickets = sampleTickets(Date.now())
        const group = req.query.get('group')
        return ok(group === 'NEW' || group === 'ACTIVE' ? tickets[group] : [...tickets.NEW, ...tickets.ACTIVE])
      })
      api.get('/api/v3/support/tickets/statuses', async (req) => {
        await signedIn(req)
        return ok(STATUSES)
      })
      api.get('/api/v3/support/tickets/users', async (req) => {
        await signedIn(req)
        return ok(SUPPORT_USERS)
      })
    },
  }
}
