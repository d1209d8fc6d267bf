// The ship page's pictures: the ship's own (GET /ship/images/<id>) and those of its tickets, each fetched as bytes
// with the token and shown from an object URL. The pure rules (gallery order, main picture, upload summary, wheel
// zoom) are exported for the tests; `useShipPictures` holds the state and owns every object URL it makes.
import { reactive, ref } from 'vue'
import type { Ticket } from '@/features/tickets/ticketTypes'
import { errorText } from '@/lib/errorText'
import { PICTURE_TOO_LARGE_TEXT, isPictureTooLarge } from '@/lib/pictureUpload'
import { fetchPictureUrl, segment, shipApiJson } from './shipClient'

export interface ShipImage {
  image_id: number
  is_primary?: boolean
  description?: string | null
  /** The object URL of the bytes, once they arrived. */
  displayUrl?: string
}

export interface TicketImage {
  id: number
  url: string
  ticket_id: number
  description?: string | null
  file_name?: string | null
  uploaded_by_name?: string | null
  created_at?: string | null
  displayUrl?: string
  source: 'ticket'
}

export interface GalleryImage {
  image_id: number
  displayUrl?: string
  source: 'ship' | 'ticket'
  is_primary?: boolean
  description?: string
  ticket_id?: number
  ticket_number?: string
  uploaded_by_name?: string | null
  created_at?: string | null
}

const wholeOr = (value: unknown, fallback: number): number => {
  const n = Number(value)
  return value !== null && value !== '' && Number.isFinite(n) ? n : fallback
}

const filled = (text: unknown): string | undefined =>
  typeof text === 'string' && text.trim() !== '' ? text : undefined

/** The gallery: the ship's pictures in the service's order, then the ticket pictures. */
export function galleryOf(ship: readonly ShipImage[], tickets: readonly TicketImage[]): GalleryImage[] {
  return [
    ...ship.map((image): GalleryImage => ({
      image_id: image.image_id,
      displayUrl: image.displayUrl,
      source: 'ship',
      is_primary: !!image.is_primary,
      description: filled(image.description),
    })),
    ...tickets.map((image): GalleryImage => ({
      image_id: image.id,
      displayUrl: image.displayUrl,
      source: 'ticket',
      description: filled(image.description) ?? filled(image.file_name) ?? `Bilde fra T-${image.ticket_id}`,
      ticket_id: image.ticket_id,
      ticket_number: `T-${image.ticket_id}`,
      uploaded_by_name: image.uploaded_by_name,
      created_at: image.created_at,
    })),
  ]
}

/** The main picture: the primary ship picture; the ship's `img_url` only when it has no uploaded pictures. */
export function mainPictureUrl(ship: readonly ShipImage[], imgUrl: string | null | undefined): string | null {
  if (ship.length === 0) return filled(imgUrl) ?? null
  return ship.find((image) => image.is_primary)?.displayUrl ?? null
}

/** The lightbox's entries: the gallery, and the main picture at the end when no gallery entry shows it. */
export function lightboxEntries(gallery: readonly GalleryImage[], mainUrl: string | null): GalleryImage[] {
  if (!mainUrl || gallery.some((entry) => entry.displayUrl === mainUrl)) return [...gallery]
  return [...gallery, { image_id: 0, displayUrl: mainUrl, is_primary: true, source: 'ship' }]
}

/** The texts after an upload run: {success} or {error}. */
export function uploadSummary(done: number, failed: number): { success: string; error: string } {
  if (failed === 0) return { success: `${done} ${done === 1 ? 'bilde' : 'bilder'} lastet opp.`, error: '' }
  if (done === 0) return { success: '', error: 'Ingen bilder ble lastet opp.' }
  return { success: `${done} bilder lastet opp. ${failed} feilet.`, error: '' }
}

export interface Zoom {
  scale: number
  x: number
  y: number
}

export const MIN_SCALE = 1
export const MAX_SCALE = 8

export interface WheelInput {
  deltaY: number
  /** 0 pixels, 1 lines, 2 pages (WheelEvent.deltaMode). */
  deltaMode: number
  clientX: number
  clientY: number
}

/**
 * The zoom after one wheel step over a picture whose on-screen box has its centre at `centre`: the scale changes by
 * e^(−amount × 0.002) within 1 to 8, and the point under the pointer stays where it is; back at 1 the picture
 * centres again.
 */
export function wheelZoom(zoom: Zoom, wheel: WheelInput, centre: { x: number; y: number }, pageHeight: number): Zoom {
  const amount = wheel.deltaY * (wheel.deltaMode === 1 ? 16 : wheel.deltaMode === 2 ? pageHeight : 1)
  const scale = Math.min(MAX_SCALE, Math.max(MIN_SCALE, zoom.scale * Math.exp(-amount * 0.002)))
  if (scale === MIN_SCALE) return { scale: 1, x: 0, y: 0 }
  const factor = 1 - scale / zoom.scale
  return {
    scale,
    x: zoom.x + (wheel.clientX - centre.x) * factor,
    y: zoom.y + (wheel.clientY - centre.y) * factor,
  }
}

export interface FileStatus {
  name: string
  status: 'uploading' | 'success' | 'error'
  message: string
}

export const PICTURES_FAILED = 'Kunne ikke hente bilder.'
export const UPLOAD_FAILED = 'Opplastingen feilet.'
export const PRIMARY_FAILED = 'Hovedbildet kunne ikke oppdateres.'
export const PRIMARY_NOT_CONFIRMED = 'Valget av hovedbilde ble ikke bekreftet. Prøv å oppdatere siden.'
export const PRIMARY_NOT_CLEARED =
  'Serveren støtter foreløpig ikke å fjerne hovedbildestatus. Bildet er fortsatt hovedbilde.'
export const PICTURE_NOT_DELETED = 'Bildet kunne ikke slettes.'
export const STATUS_CLEAR_MS = 5000

/** The picture state of one ship page. Every object URL it makes is revoked by it, at the latest on `dispose`. */
export function useShipPictures(shipId: string) {
  const shipImages = ref<ShipImage[]>([])
  const ticketImages = ref<TicketImage[]>([])
  const upload = reactive({ running: false, error: '', success: '', files: [] as FileStatus[] })
  const primaryChanging = ref(false)
  const live = new Set<string>()
  let disposed = false
  let clearTimer: ReturnType<typeof setTimeout> | undefined

  const release = (urls: Iterable<string | undefined>) => {
    for (const url of urls) {
      if (url && live.delete(url)) URL.revokeObjectURL(url)
    }
  }

  /** The picture's object URL, or undefined; a URL made after the page went away is revoked at once. */
  async function pictureUrl(path: string, failure: string): Promise<string | undefined> {
    try {
      const url = await fetchPictureUrl(path)
      if (disposed) {
        URL.revokeObjectURL(url)
        return undefined
      }
      live.add(url)
      return url
    } catch (error) {
      console.warn(failure, error)
      return undefined
    }
  }

  async function loadShipPictures(): Promise<void> {
    let list: ShipImage[]
    try {
      const data = await shipApiJson<{ images?: ShipImage[] } | undefined>(
        `/ship/images/${segment(shipId)}`,
        PICTURES_FAILED,
      )
      list = Array.isArray(data?.images) ? data.images : []
    } catch (error) {
      console.warn('Kunne ikke hente bilder:', error)
      return
    }
    release(shipImages.value.map((image) => image.displayUrl))
    const loaded = await Promise.all(
      list.map(async (image): Promise<ShipImage> => {
        const { displayUrl: _ignored, ...rest } = image
        const url = await pictureUrl(
          `/ship/images/file/${segment(image.image_id)}`,
          `Kunne ikke laste bilde ${image.image_id}:`,
        )
        return url ? { ...rest, displayUrl: url } : rest
      }),
    )
    // A load that overlapped this one may have put its own list in meanwhile: its URLs go too.
    release(shipImages.value.map((image) => image.displayUrl))
    if (disposed) release(loaded.map((image) => image.displayUrl))
    else shipImages.value = loaded
  }

  async function loadTicketPictures(tickets: readonly Pick<Ticket, 'id' | 'ticket_number'>[]): Promise<void> {
    release(ticketImages.value.map((image) => image.displayUrl))
    ticketImages.value = []
    if (tickets.length === 0) return
    try {
      const lists = await Promise.all(
        tickets.map(async (ticket) => {
          try {
            const list = await shipApiJson<TicketImage[] | undefined>(
              `/support/tickets/${segment(ticket.id)}/images`,
              PICTURES_FAILED,
            )
            return (Array.isArray(list) ? list : []).map((image): TicketImage => ({
              ...image,
              ticket_id: wholeOr(image.ticket_id, ticket.id),
              source: 'ticket',
            }))
          } catch (error) {
            console.warn(`Kunne ikke hente bilder for ${ticket.ticket_number || `T-${ticket.id}`}:`, error)
            return []
          }
        }),
      )
      const loaded = await Promise.all(
        lists.flat().map(async (image) => {
          const url =
            typeof image.url === 'string' && image.url
              ? await pictureUrl(image.url, `Kunne ikke hente ticketbilde ${image.id}:`)
              : undefined
          return { ...image, displayUrl: url }
        }),
      )
      release(ticketImages.value.map((image) => image.displayUrl))
      const kept = loaded.filter((image) => image.displayUrl)
      if (disposed) release(kept.map((image) => image.displayUrl))
      else ticketImages.value = kept
    } catch (error) {
      console.warn('Kunne ikke hente ticketbilder:', error)
      ticketImages.value = []
    }
  }

  /** Sends the files one after another; each gets its own status line, keyed by its place in the selection. */
  async function uploadFiles(files: readonly File[]): Promise<void> {
    if (files.length === 0 || upload.running) return
    clearTimeout(clearTimer)
    upload.running = true
    upload.error = ''
    upload.success = ''
    upload.files = files.map((file) => ({ name: file.name, status: 'uploading', message: 'Laster opp...' }))
    let done = 0
    let failed = 0
    try {
      for (const [index, file] of files.entries()) {
        const line = upload.files[index]
        if (isPictureTooLarge(file)) {
          line.status = 'error'
          line.message = PICTURE_TOO_LARGE_TEXT
          failed++
          continue
        }
        line.status = 'uploading'
        line.message = 'Laster opp...'
        try {
          const form = new FormData()
          form.append('image', file)
          form.append('is_primary', 'false')
          await shipApiJson<unknown>(`/ship/images/upload/${segment(shipId)}`, UPLOAD_FAILED, {
            method: 'POST',
            body: form,
          })
          line.status = 'success'
          line.message = 'Ferdig'
          done++
        } catch (error) {
          line.status = 'error'
          line.message = errorText(error, 'Feilet')
          failed++
        }
      }
      await loadShipPictures()
      Object.assign(upload, uploadSummary(done, failed))
    } finally {
      upload.running = false
      if (!disposed)
        clearTimer = setTimeout(() => {
          upload.files = []
          upload.error = ''
          upload.success = ''
        }, STATUS_CLEAR_MS)
    }
  }

  /** Sets or clears the main picture and checks the service's list for the result; fails with the text to show. */
  async function setPrimary(imageId: number, wanted: boolean): Promise<void> {
    if (primaryChanging.value) return
    primaryChanging.value = true
    try {
      await shipApiJson<unknown>(`/ship/images/${segment(imageId)}/primary`, PRIMARY_FAILED, {
        method: 'PATCH',
        body: JSON.stringify({ is_primary: wanted }),
      })
      await loadShipPictures()
      const image = shipImages.value.find((entry) => entry.image_id === imageId)
      if (!image || !!image.is_primary !== wanted) throw new Error(wanted ? PRIMARY_NOT_CONFIRMED : PRIMARY_NOT_CLEARED)
    } finally {
      primaryChanging.value = false
    }
  }

  async function deletePicture(imageId: number): Promise<void> {
    await shipApiJson<unknown>(`/ship/images/${segment(imageId)}`, PICTURE_NOT_DELETED, { method: 'DELETE' })
    await loadShipPictures()
  }

  function dispose(): void {
    disposed = true
    clearTimeout(clearTimer)
    release([...live])
  }

  return {
    shipImages,
    ticketImages,
    upload,
    primaryChanging,
    loadShipPictures,
    loadTicketPictures,
    uploadFiles,
    setPrimary,
    deletePicture,
    dispose,
  }
}
