// The ship page's data and its loading order: the ship first; then its tickets, the caller's other parts (the
// comments) and its pictures side by side; then the tickets' pictures; then the map. "Oppdater" runs the same steps
// with the ship among the first ones, once at a time. Owns the map and the pictures until the page goes away.
import { nextTick, onBeforeUnmount, onMounted, ref, type Ref } from 'vue'
import type { Map as LeafletMap } from 'leaflet'
import type { Ticket } from '@/features/tickets/ticketTypes'
import { errorText } from '@/lib/errorText'
import { TICKETS_FAILED, fetchShipInfo, fetchShipTickets } from './shipClient'
import { parseOrderItems, parsePreviousNames, type OrderItem, type PreviousShipName, type ShipInfo } from './shipInfo'
import { drawShipMap } from './shipMiniMap'
import { useShipPictures } from './shipPictures'

export function useShipPage(shipId: string, mapElement: Ref<HTMLElement | null>, loadOtherParts: () => Promise<void>) {
  const ship = ref<ShipInfo | null>(null)
  const loading = ref(true)
  const error = ref('')
  const previousNames = ref<PreviousShipName[]>([])
  const orderItems = ref<OrderItem[]>([])
  const tickets = ref<Ticket[]>([])
  const ticketsLoading = ref(false)
  const ticketsError = ref('')
  const refreshing = ref(false)

  const pictures = useShipPictures(shipId)
  let map: LeafletMap | null = null
  let unmounted = false

  async function loadShip(): Promise<void> {
    loading.value = true
    error.value = ''
    try {
      const info = await fetchShipInfo(shipId)
      ship.value = info
      previousNames.value = parsePreviousNames(info.prev_names)
      orderItems.value = parseOrderItems(info.po_array)
    } catch (failure) {
      console.error('Kunne ikke laste skip:', failure)
      error.value = errorText(failure, 'En ukjent feil oppstod.')
    } finally {
      loading.value = false
    }
  }

  async function loadTickets(): Promise<void> {
    ticketsLoading.value = true
    ticketsError.value = ''
    try {
      tickets.value = await fetchShipTickets(shipId)
    } catch (failure) {
      console.error('Kunne ikke hente tickets:', failure)
      ticketsError.value = errorText(failure, TICKETS_FAILED)
    } finally {
      ticketsLoading.value = false
    }
  }

  function removeMap() {
    map?.remove()
    map = null
  }

  async function drawMap(): Promise<void> {
    await nextTick()
    removeMap()
    const container = mapElement.value
    if (!ship.value || !container) return
    try {
      map = await drawShipMap(container, ship.value, () => !unmounted && mapElement.value === container)
    } catch (failure) {
      console.error('Kunne ikke tegne kartet:', failure)
    }
  }

  async function finish(): Promise<void> {
    await pictures.loadTicketPictures(tickets.value)
    if (!unmounted) await drawMap()
  }

  onMounted(async () => {
    await loadShip()
    await Promise.all([loadTickets(), loadOtherParts(), pictures.loadShipPictures()])
    await finish()
  })

  async function refresh(): Promise<void> {
    if (refreshing.value) return
    refreshing.value = true
    try {
      await Promise.all([loadShip(), loadTickets(), loadOtherParts(), pictures.loadShipPictures()])
      await finish()
    } finally {
      refreshing.value = false
    }
  }

  onBeforeUnmount(() => {
    unmounted = true
    pictures.dispose()
    removeMap()
  })

  return {
    ship,
    loading,
    error,
    previousNames,
    orderItems,
    tickets,
    ticketsLoading,
    ticketsError,
    refreshing,
    pictures,
    refresh,
  }
}
