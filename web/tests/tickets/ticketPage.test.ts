import { describe, expect, it, vi } from 'vitest'
import { routeTicketId, useTicketPage, type TicketPageClient } from '@/features/tickets/useTicketPage'
import type { Ticket } from '@/features/tickets/ticketTypes'

const base: Ticket = {
  id: 4,
  ship_id: 12,
  product_id: 1,
  priority: 2,
  status: 'OPEN',
  short_comment: 'Lekkasje',
  summary: 'Olje på dekk',
  resolution_summary: null,
  assigned_user_id: null,
  created_by_id: 7,
  created_at: '2026-01-01T10:00:00Z',
  current_user_id: 7,
}

function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (error: unknown) => void
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)))
  return { promise, resolve, reject }
}

function fakeClient(ticket: Partial<Ticket> = {}) {
  const client = {
    getTicket: vi.fn(async () => ({ ...base, ...ticket })),
    listTicketProducts: vi.fn(async () => [{ id: 1, name: 'Thruster' }]),
    listTicketStatuses: vi.fn(async () => [{ value: 'OPEN', label: 'Ny' }]),
    updateTicket: vi.fn(async (_id: unknown, changes: { status?: string }) => ({ ...base, ...changes })),
    pageJson: vi.fn(async (_path: string, _init?: RequestInit) => [] as unknown),
  }
  return client as typeof client & TicketPageClient
}

describe('route ticket ids', () => {
  it.each([
    ['42', 42],
    [42, 42],
    [' 7 ', 7],
    ['0', null],
    ['-3', null],
    ['4.5', null],
    ['1e3', null],
    ['12/../../x', null],
    ['', null],
    [undefined, null],
  ])('%j', (value, expected) => expect(routeTicketId(value)).toBe(expected))

  it.each([['abc'], [undefined]])(
    'a page without a valid id (%j) sends nothing and tells that no ticket is chosen, which is no failure',
    async (id) => {
      const client = fakeClient()
      const page = useTicketPage(() => id, client)
      await page.loadTicketPage()
      expect([page.noTicketChosen.value, page.error.value, page.loading.value]).toEqual([true, '', false])
      expect(client.getTicket).not.toHaveBeenCalled()
      expect(client.pageJson).not.toHaveBeenCalled()
    },
  )
})

describe('loading', () => {
  it('asks the second stage for ship, users, documents, activity and contacts, and fills the form', async () => {
    const client = fakeClient()
    const page = useTicketPage(() => '4', client)
    await page.loadTicketPage()
    expect(client.pageJson.mock.calls.map((call) => call[0]).sort()).toEqual([
      '/ship/info?ship_id=12',
      '/support/tickets/4/activity',
      '/support/tickets/4/contacts',
      '/support/tickets/4/documents',
      '/support/tickets/users',
    ])
    expect([page.form.status, page.form.short_comment, page.isCreator.value, page.loading.value]).toEqual([
      'OPEN',
      'Lekkasje',
      true,
      false,
    ])
  })

  it('lets only the newest load write, even when an older one finishes last', async () => {
    const client = fakeClient()
    const slow = deferred<Ticket>()
    client.getTicket.mockImplementationOnce(() => slow.promise)
    client.getTicket.mockImplementationOnce(async () => ({ ...base, short_comment: 'Ny tittel' }))
    const page = useTicketPage(() => 4, client)
    const first = page.loadTicketPage()
    await page.loadTicketPage()
    slow.resolve({ ...base, short_comment: 'Gammel tittel' })
    await first
    expect(page.form.short_comment).toBe('Ny tittel')
    expect(page.loading.value).toBe(false)
  })

  it('shows the loading screen for another ticket only; a reload of the one shown keeps the page', async () => {
    const client = fakeClient()
    let id = 4
    const page = useTicketPage(() => id, client)
    const waitingFor = () => {
      const answer = deferred<Ticket>()
      client.getTicket.mockImplementationOnce(() => answer.promise)
      return answer
    }
    let answer = waitingFor()
    let load = page.loadTicketPage()
    expect(page.loadingAnother.value).toBe(true)
    answer.resolve(base)
    await load
    answer = waitingFor()
    load = page.loadTicketPage()
    expect([page.loading.value, page.loadingAnother.value]).toEqual([true, false])
    answer.resolve(base)
    await load
    id = 5
    answer = waitingFor()
    load = page.loadTicketPage()
    expect(page.loadingAnother.value).toBe(true)
    answer.resolve({ ...base, id: 5 })
    await load
    expect([page.loading.value, page.loadingAnother.value]).toEqual([false, false])
  })

  it('a failed first stage keeps the ticket shown before and shows the message', async () => {
    const client = fakeClient()
    const page = useTicketPage(() => 4, client)
    await page.loadTicketPage()
    client.listTicketStatuses.mockRejectedValueOnce(new Error('Tjenesten er nede.'))
    await page.loadTicketPage()
    expect([page.error.value, page.ticket.value?.id]).toEqual(['Tjenesten er nede.', 4])
  })
})

describe('changes send only their fields', () => {
  it('the description: title and summary, trimmed; a blank title sends nothing', async () => {
    const client = fakeClient()
    const page = useTicketPage(() => 4, client)
    await page.loadTicketPage()
    page.openDescription()
    page.description.shortComment = '   '
    await page.saveDescription()
    expect(page.error.value).toBe('Problemstillingen kan ikke være tom.')
    expect(client.updateTicket).not.toHaveBeenCalled()
    page.description.shortComment = ' Ny tittel '
    page.description.summary = '   '
    await page.saveDescription()
    expect(client.updateTicket.mock.calls[0]).toEqual([4, { short_comment: 'Ny tittel', summary: '' }])
  })

  it('resolving: the status and the resolution text, null when empty', async () => {
    const client = fakeClient()
    const page = useTicketPage(() => 4, client)
    await page.loadTicketPage()
    page.openComposer('RESOLVED')
    page.openComposer('CLOSED')
    page.composer.text = '  '
    await page.submitResolution()
    expect(client.updateTicket.mock.calls[0]).toEqual([4, { status: 'CLOSED', resolution_summary: null }])
  })

  it('a refused status change goes back with the message; the same status sends nothing', async () => {
    const client = fakeClient()
    const page = useTicketPage(() => 4, client)
    await page.loadTicketPage()
    await page.changeStatus('OPEN')
    expect(client.updateTicket).not.toHaveBeenCalled()
    const answer = deferred<Ticket>()
    client.updateTicket.mockImplementationOnce(() => answer.promise)
    const change = page.changeStatus('WAITING_PARTS')
    expect(page.form.status).toBe('WAITING_PARTS')
    await page.changeStatus('IN_PROGRESS')
    answer.reject(new Error('Statusen kan ikke endres nå.'))
    await change
    expect([page.form.status, page.error.value, client.updateTicket.mock.calls.length]).toEqual([
      'OPEN',
      'Statusen kan ikke endres nå.',
      1,
    ])
  })

  it("a successful status change shows the reply's status; a refused system change rolls back", async () => {
    const client = fakeClient()
    const page = useTicketPage(() => 4, client)
    await page.loadTicketPage()
    client.updateTicket.mockResolvedValueOnce({ ...base, status: 'IN_PROGRESS' })
    client.getTicket.mockResolvedValueOnce({ ...base, status: 'IN_PROGRESS' })
    await page.changeStatus('WAITING_CUSTOMER')
    expect(page.form.status).toBe('IN_PROGRESS')
    client.updateTicket.mockRejectedValueOnce(new Error(''))
    await page.changeSystem(3)
    expect([page.form.product_id, page.error.value]).toEqual([1, 'Kunne ikke endre system.'])
    expect(client.updateTicket.mock.calls.at(-1)).toEqual([4, { product_id: 3 }])
  })

  it('the assignee is not optimistic and sends JSON with null for none; a failure keeps the menu open', async () => {
    const client = fakeClient({ assigned_user_id: 9 })
    const page = useTicketPage(() => 4, client)
    await page.loadTicketPage()
    page.assignee.menuOpen = true
    client.pageJson.mockRejectedValueOnce(new Error(''))
    await page.changeAssignee(null)
    expect([page.assignee.id, page.assignee.menuOpen, page.error.value]).toEqual([
      9,
      true,
      'Kunne ikke endre ansvarlig.',
    ])
    const [path, init] = client.pageJson.mock.calls.at(-1) as [string, RequestInit]
    expect([path, init.method, init.body, new Headers(init.headers).get('Content-Type')]).toEqual([
      '/support/tickets/4/assignee',
      'PATCH',
      '{"assigned_user_id":null}',
      'application/json',
    ])
  })
})

describe('unsaved changes', () => {
  it('count an open editor that differs, not one that matches', async () => {
    const page = useTicketPage(() => 4, fakeClient({ resolution_summary: 'Byttet pakning' }))
    await page.loadTicketPage()
    page.openDescription()
    expect(page.dirty.value).toBe(false)
    page.description.summary = 'Mer tekst'
    expect(page.dirty.value).toBe(true)
    page.description.open = false
    page.openComposer('RESOLVED')
    expect(page.dirty.value).toBe(false)
    page.composer.text = 'Annet'
    expect(page.dirty.value).toBe(true)
  })
})
