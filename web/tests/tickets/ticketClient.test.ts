import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { useAuthStore } from '@/shell/session/authStore'
import {
  addTicketComment,
  getTicket,
  listTickets,
  ticketApiJson,
  ticketListAddress,
  ticketPageJson,
  updateTicket,
  TICKET_BASE,
} from '@/features/tickets/ticketClient'
import { useTicketNotifications } from '@/features/tickets/ticketNotifications'
import { signInWithFetch } from '../support/fakeService'

const fetchMock = vi.fn<(input: string | URL | Request, init?: RequestInit) => Promise<Response>>()

beforeEach(() => {
  window.location.hash = '#/support'
  fetchMock.mockReset()
  signInWithFetch(fetchMock)
})
afterEach(() => {
  vi.unstubAllGlobals()
})

const reply = (body: string, status = 200) => new Response(body, { status })

describe('the two request roads', () => {
  it.each([
    ['data of a good reply', 200, '{"success":true,"data":[{"id":1}]}', [{ id: 1 }], [{ id: 1 }]],
    ['success without data', 200, '{"success":true}', undefined, undefined],
    [
      'a 2xx body that is not JSON',
      200,
      '<html>proxy</html>',
      Error('API-et returnerte et ugyldig svar (200).'),
      Error('Serveren returnerte et ugyldig svar.'),
    ],
    [
      'a 201 body that is not JSON',
      201,
      'ok',
      Error('API-et returnerte et ugyldig svar (201).'),
      Error('Serveren returnerte et ugyldig svar.'),
    ],
    [
      'success false without a message',
      200,
      '{"success":false,"message":""}',
      Error('API-kallet feilet med status 200.'),
      Error('Forespørselen feilet.'),
    ],
    [
      'success false with a message',
      202,
      '{"success":false,"message":"Ticketen er låst."}',
      Error('Ticketen er låst.'),
      Error('Ticketen er låst.'),
    ],
    [
      'a 404 with a message',
      404,
      '{"success":false,"message":"Fant ikke ticketen."}',
      Error('Fant ikke ticketen.'),
      Error('Fant ikke ticketen.'),
    ],
    ['a 500 without a body', 500, '', Error('Serveren svarte med HTTP 500.'), Error('Serveren svarte med HTTP 500.')],
  ])('%s', async (_label, status, body, road1, road2) => {
    fetchMock.mockImplementation(async () => reply(body, status))
    const one = ticketApiJson(`${TICKET_BASE}/1`)
    const two = ticketPageJson('support/tickets/1/contacts')
    if (road1 instanceof Error) await expect(one).rejects.toThrow(road1)
    else await expect(one).resolves.toEqual(road1)
    if (road2 instanceof Error) await expect(two).rejects.toThrow(road2)
    else await expect(two).resolves.toEqual(road2)
    expect(fetchMock.mock.calls.map(([address]) => address)).toContain(`${API_BASE_V3}/support/tickets/1/contacts`)
  })

  it('road 1 sets the JSON type on a body that has none; road 2 adds no header of its own', async () => {
    fetchMock.mockImplementation(async () => reply('{"success":true,"data":{}}'))
    await ticketApiJson(TICKET_BASE, { method: 'POST', body: '{}' })
    await ticketApiJson(TICKET_BASE, { method: 'POST', body: 'x', headers: { 'Content-Type': 'text/plain' } })
    await ticketApiJson(TICKET_BASE)
    await ticketPageJson('/support/tickets/1/assignee', { method: 'PATCH', body: '{}' })
    const type = (i: number) => new Headers(fetchMock.mock.calls[i][1]?.headers).get('Content-Type')
    expect([type(0), type(1), type(2), type(3)]).toEqual(['application/json', 'text/plain', null, null])
    expect(new Headers(fetchMock.mock.calls[0][1]?.headers).get('Authorization')).toBe('Bearer h.p.s')
  })
})

describe('listTickets addresses', () => {
  it.each([
    ['no options', {}, ''],
    ['group NEW and a search of blanks', { group: 'NEW', search: '   ' }, '?group=NEW'],
    ['ship 0', { shipId: 0, group: 'ACTIVE' }, '?group=ACTIVE'],
    [
      'every key, in order',
      { search: ' Ø&x ', group: 'ARCHIVE', shipId: 12 },
      '?ship_id=12&group=ARCHIVE&search=%C3%98%26x',
    ],
  ] as const)('%s', async (_label, options, query) => {
    expect(ticketListAddress(options)).toBe(`${TICKET_BASE}${query}`)
    fetchMock.mockResolvedValue(reply('{"success":true,"data":[]}'))
    await listTickets(options)
    expect(fetchMock.mock.calls[0][0]).toBe(`${TICKET_BASE}${query}`)
  })
})

describe('the shape of a ticket list', () => {
  it.each([
    ['a text', '"ingen"'],
    ['null', 'null'],
    ['no data', undefined],
    ['an entry that is no object', '[{"id":1},7]'],
    ['an entry that is null', '[null]'],
    ['an entry that is a list', '[[1]]'],
  ])('data as %s is an invalid reply', async (_label, data) => {
    const body = data === undefined ? '{"success":true}' : `{"success":true,"data":${data}}`
    fetchMock.mockResolvedValue(reply(body))
    await expect(listTickets({ group: 'NEW' })).rejects.toThrow('API-et returnerte et ugyldig svar (200).')
  })

  it('takes a list of records and an empty list', async () => {
    fetchMock.mockResolvedValueOnce(reply('{"success":true,"data":[{"id":1}]}'))
    await expect(listTickets()).resolves.toEqual([{ id: 1 }])
    fetchMock.mockResolvedValueOnce(reply('{"success":true,"data":[]}'))
    await expect(listTickets()).resolves.toEqual([])
  })
})

describe('ticket ids in paths', () => {
  it.each([
    ['a number', 42, `${TICKET_BASE}/42`],
    ['numeric text', '42', `${TICKET_BASE}/42`],
    ['a path trick', '1/../../admin', null],
    ['a fraction', 2.5, null],
    ['zero', 0, null],
    ['text', 'abc', null],
    ['a missing id', undefined, null],
  ])('%s', async (_label, id, address) => {
    fetchMock.mockResolvedValue(reply('{"success":true,"data":{"id":42}}'))
    const call = getTicket(id)
    if (address === null) {
      await expect(call).rejects.toThrow('Ugyldig ticket-id.')
      await expect(updateTicket(id, { status: 'OPEN' })).rejects.toThrow('Ugyldig ticket-id.')
      expect(fetchMock).not.toHaveBeenCalled()
    } else {
      await call
      expect(fetchMock.mock.calls[0][0]).toBe(address)
    }
  })

  it('a change sends only the given fields, an update its comment', async () => {
    fetchMock.mockImplementation(async () => reply('{"success":true,"data":{"id":5}}'))
    await updateTicket(7, { resolution_summary: null })
    await addTicketComment(7, 'Hei @kari')
    expect(fetchMock.mock.calls.map(([address, init]) => [address, init?.method, init?.body])).toEqual([
      [`${TICKET_BASE}/7`, 'PATCH', '{"resolution_summary":null}'],
      [`${TICKET_BASE}/7/comments`, 'POST', '{"comment":"Hei @kari"}'],
    ])
  })
})

describe('the switched-off notification store', () => {
  it('stays at 0 and is emptied the moment the token changes', async () => {
    await useAuthStore().initialize()
    const store = useTicketNotifications()
    store.start()
    await store.refresh()
    expect([store.enabled, store.sidebarCount, store.loaded]).toEqual([false, 0, false])
    store.byTicketId.set(1, { is_assigned_to_me: true, has_unread_changes: true, unread_mention_count: 0 })
    store.byTicketId.set(2, { is_assigned_to_me: false, has_unread_changes: true, unread_mention_count: 0 })
    store.byTicketId.set(3, { is_assigned_to_me: false, has_unread_changes: false, unread_mention_count: 2 })
    store.loaded = true
    store.error = 'x'
    expect(store.sidebarCount).toBe(2)
    useAuthStore().logout()
    // Synchronously, before any await.
    expect([store.byTicketId.size, store.loaded, store.error, store.sidebarCount]).toEqual([0, false, '', 0])
  })
})
