// The ticket page's state and actions: the two-stage load, the optimistic status and system changes, the
// assignee, the description and the resolution. Only the newest load writes; each change sends only its fields.
import { computed, reactive, ref, shallowRef } from 'vue'
import { errorText } from '@/lib/errorText'
import { getTicket, listTicketProducts, listTicketStatuses, ticketPageJson, updateTicket } from './ticketClient'
import { sameId, validId, wholeId } from './ticketTypes'
import type {
  ShipInfo,
  Ticket,
  TicketActivity,
  TicketContact,
  TicketDocument,
  TicketProduct,
  TicketStatusOption,
  TicketUser,
} from './ticketTypes'

export const TICKET_TEXTS = {
  load: 'Kunne ikke hente ticketen.',
  description: 'Kunne ikke lagre ticketinformasjonen.',
  blankTitle: 'Problemstillingen kan ikke være tom.',
  status: 'Kunne ikke endre status.',
  system: 'Kunne ikke endre system.',
  assignee: 'Kunne ikke endre ansvarlig.',
  resolve: 'Kunne ikke avslutte ticketen.',
  resolution: 'Kunne ikke lagre løsningen.',
} as const

export interface TicketPageClient {
  getTicket: typeof getTicket
  listTicketProducts: typeof listTicketProducts
  listTicketStatuses: typeof listTicketStatuses
  updateTicket: typeof updateTicket
  pageJson: typeof ticketPageJson
}

const defaultClient: TicketPageClient = {
  getTicket,
  listTicketProducts,
  listTicketStatuses,
  updateTicket,
  pageJson: ticketPageJson,
}

/** The route's ticket id as a number: only a positive whole number in decimal counts. */
export const routeTicketId = (value: unknown): number | null => wholeId(value)

export type ResolutionTarget = 'RESOLVED' | 'CLOSED'

/** A part of the page that takes part in every load: it closes its editors first, then loads its own data. */
export interface TicketPageLoadHook {
  started: () => void
  load: (id: number) => Promise<void>
}

const asList = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : [])
const textOf = (value: unknown): string => (typeof value === 'string' ? value : '')

export function useTicketPage(ticketIdOf: () => unknown, client: TicketPageClient = defaultClient) {
  const ticket = shallowRef<Ticket | null>(null)
  const products = shallowRef<TicketProduct[]>([])
  const statuses = shallowRef<TicketStatusOption[]>([])
  const ship = shallowRef<ShipInfo | null>(null)
  const shipPictureFailed = ref(false)
  const users = shallowRef<TicketUser[]>([])
  const contacts = shallowRef<TicketContact[]>([])
  const documents = shallowRef<TicketDocument[]>([])
  const activity = shallowRef<TicketActivity[]>([])
  const loading = ref(false)
  const error = ref('')
  /** The address names no ticket ("/support/ticket", or an id that is no number): nothing to load, no failure. */
  const noTicketChosen = ref(false)

  const form = reactive({
    product_id: null as number | null,
    short_comment: '',
    summary: '',
    status: '',
    resolution_summary: null as string | null,
  })
  const description = reactive({ open: false, shortComment: '', summary: '', saving: false })
  const assignee = reactive({ id: null as number | null, menuOpen: false, search: '', saving: false })
  const composer = reactive({ target: null as ResolutionTarget | null, text: '' })
  const resolutionEditor = reactive({ open: false, text: '' })
  const busy = reactive({ status: false, system: false, resolution: false })

  const currentUserId = computed(() => validId(ticket.value?.current_user_id))
  const isCreator = computed(() => sameId(ticket.value?.current_user_id, ticket.value?.created_by_id))
  const savedResolution = computed(() => textOf(ticket.value?.resolution_summary))

  const dirty = computed(
    () =>
      (description.open && (description.shortComment !== form.short_comment || description.summary !== form.summary)) ||
      (composer.target !== null && composer.text !== savedResolution.value) ||
      (resolutionEditor.open && resolutionEditor.text !== savedResolution.value) ||
      description.saving ||
      busy.resolution,
  )

  let loadGeneration = 0
  let activityGeneration = 0
  const loadHooks: TicketPageLoadHook[] = []
  const onPageLoad = (hook: TicketPageLoadHook) => loadHooks.push(hook)

  async function loadTicketActivity(): Promise<void> {
    const id = routeTicketId(ticketIdOf())
    const generation = ++activityGeneration
    let entries: TicketActivity[] = []
    if (id !== null) {
      try {
        entries = asList<TicketActivity>(await client.pageJson(`/support/tickets/${id}/activity`))
      } catch {
        entries = []
      }
    }
    if (generation === activityGeneration) activity.value = entries
  }

  async function loadTicketPage(): Promise<void> {
    const generation = ++loadGeneration
    const current = () => generation === loadGeneration
    loading.value = true
    error.value = ''
    const id = routeTicketId(ticketIdOf())
    noTicketChosen.value = id === null
    if (id === null) {
      loading.value = false
      return
    }
    let first: [Ticket, TicketProduct[], TicketStatusOption[]]
    try {
      first = await Promise.all([client.getTicket(id), client.listTicketProducts(), client.listTicketStatuses()])
    } catch (failure) {
      if (current()) {
        error.value = errorText(failure, TICKET_TEXTS.load)
        loading.value = false
      }
      return
    }
    if (!current()) return
    const [loaded, productList, statusList] = first
    if (!loaded || typeof loaded !== 'object') {
      error.value = TICKET_TEXTS.load
      loading.value = false
      return
    }
    ticket.value = loaded
    products.value = asList(productList)
    statuses.value = asList(statusList)
    form.product_id = validId(loaded.product_id)
    form.short_comment = textOf(loaded.short_comment)
    form.summary = textOf(loaded.summary)
    form.status = textOf(loaded.status)
    form.resolution_summary = textOf(loaded.resolution_summary) || null
    description.shortComment = form.short_comment
    description.summary = form.summary
    assignee.id = validId(loaded.assigned_user_id)
    composer.text = savedResolution.value
    resolutionEditor.text = savedResolution.value
    description.open = false
    resolutionEditor.open = false
    composer.target = null
    for (const hook of loadHooks) hook.started()

    const list = async <T>(path: string, write: (items: T[]) => void) => {
      let items: T[]
      try {
        items = asList<T>(await client.pageJson(path))
      } catch {
        items = []
      }
      if (current()) write(items)
    }
    const loadShip = async () => {
      ship.value = null
      shipPictureFailed.value = false
      const shipId = validId(loaded.ship_id)
      if (shipId === null) return
      try {
        const info = await client.pageJson<ShipInfo>(`/ship/info?ship_id=${encodeURIComponent(String(shipId))}`)
        if (current()) ship.value = info && typeof info === 'object' ? info : null
      } catch (failure) {
        console.error('Kunne ikke hente fartøy:', failure)
      }
    }
    await Promise.all([
      loadShip(),
      list<TicketUser>('/support/tickets/users', (items) => (users.value = items)),
      list<TicketDocument>(`/support/tickets/${id}/documents`, (items) => (documents.value = items)),
      loadTicketActivity(),
      list<TicketContact>(`/support/tickets/${id}/contacts`, (items) => (contacts.value = items)),
      ...loadHooks.map((hook) => hook.load(id)),
    ])
    if (current()) loading.value = false
  }

  const reloadAll = () => Promise.all([loadTicketActivity(), loadTicketPage()])
  const ticketIdNow = () => routeTicketId(ticket.value?.id)
  /** Loading a ticket other than the one shown; a reload after a change keeps the page, its focus and its scroll. */
  const loadingAnother = computed(() => loading.value && ticketIdNow() !== routeTicketId(ticketIdOf()))

  async function changeStatus(status: string): Promise<void> {
    const id = ticketIdNow()
    if (id === null || status === form.status || busy.status) return
    const previous = form.status
    form.status = status
    busy.status = true
    error.value = ''
    try {
      const updated = await client.updateTicket(id, { status })
      const confirmed = typeof updated?.status === 'string' ? updated.status : status
      form.status = confirmed
      if (ticket.value) ticket.value = { ...ticket.value, status: confirmed }
      if (status === 'OPEN') composer.target = null
      await reloadAll()
    } catch (failure) {
      form.status = previous
      error.value = errorText(failure, TICKET_TEXTS.status)
    } finally {
      busy.status = false
    }
  }

  async function changeSystem(productId: number): Promise<void> {
    const id = ticketIdNow()
    if (id === null || sameId(productId, form.product_id) || busy.system) return
    const previous = form.product_id
    form.product_id = productId
    busy.system = true
    error.value = ''
    try {
      await client.updateTicket(id, { product_id: productId })
      await reloadAll()
    } catch (failure) {
      form.product_id = previous
      error.value = errorText(failure, TICKET_TEXTS.system)
    } finally {
      busy.system = false
    }
  }

  async function changeAssignee(userId: number | null): Promise<void> {
    const id = ticketIdNow()
    if (id === null || assignee.saving) return
    assignee.saving = true
    try {
      await client.pageJson(`/support/tickets/${id}/assignee`, {
        method: 'PATCH',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ assigned_user_id: userId }),
      })
      assignee.id = userId
      assignee.menuOpen = false
      assignee.search = ''
      await reloadAll()
    } catch (failure) {
      error.value = errorText(failure, TICKET_TEXTS.assignee)
    } finally {
      assignee.saving = false
    }
  }

  /** A save: its busy flag, the error cleared, then the page reloaded; a failure keeps its editor open. */
  async function saveThenReload(setBusy: (on: boolean) => void, fallback: string, send: () => Promise<unknown>) {
    setBusy(true)
    error.value = ''
    try {
      await send()
      await loadTicketPage()
    } catch (failure) {
      error.value = errorText(failure, fallback)
    } finally {
      setBusy(false)
    }
  }

  function openDescription(): void {
    if (!isCreator.value) return
    description.shortComment = form.short_comment
    description.summary = form.summary
    description.open = true
  }

  async function saveDescription(): Promise<void> {
    const id = ticketIdNow()
    if (id === null || !isCreator.value || description.saving) return
    const title = description.shortComment.trim()
    if (!title) {
      error.value = TICKET_TEXTS.blankTitle
      return
    }
    await saveThenReload(
      (on) => (description.saving = on),
      TICKET_TEXTS.description,
      () => client.updateTicket(id, { short_comment: title, summary: description.summary.trim() }),
    )
  }

  function openComposer(target: ResolutionTarget): void {
    composer.target = target
    composer.text = savedResolution.value
  }

  async function submitResolution(): Promise<void> {
    const id = ticketIdNow()
    const target = composer.target
    if (id === null || target === null || busy.resolution) return
    await saveThenReload(
      (on) => (busy.resolution = on),
      TICKET_TEXTS.resolve,
      () => client.updateTicket(id, { status: target, resolution_summary: composer.text.trim() || null }),
    )
  }

  function openResolutionEditor(): void {
    resolutionEditor.text = savedResolution.value
    resolutionEditor.open = true
  }

  async function saveResolution(): Promise<void> {
    const id = ticketIdNow()
    if (id === null || busy.resolution) return
    await saveThenReload(
      (on) => (busy.resolution = on),
      TICKET_TEXTS.resolution,
      () => client.updateTicket(id, { resolution_summary: resolutionEditor.text.trim() || null }),
    )
  }

  return {
    ticket,
    products,
    statuses,
    ship,
    shipPictureFailed,
    users,
    contacts,
    documents,
    activity,
    loading,
    loadingAnother,
    error,
    noTicketChosen,
    form,
    description,
    assignee,
    composer,
    resolutionEditor,
    busy,
    currentUserId,
    isCreator,
    dirty,
    loadTicketPage,
    loadTicketActivity,
    onPageLoad,
    changeStatus,
    changeSystem,
    changeAssignee,
    openDescription,
    saveDescription,
    openComposer,
    submitResolution,
    openResolutionEditor,
    saveResolution,
  }
}
