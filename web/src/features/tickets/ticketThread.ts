// The updates thread's rules: its order, whose update is one's own, the pictures of an update, the names of pasted
// pictures, the picture addresses, the one-at-a-time upload and the few-at-a-time fetch of pictures.
import { API_BASE_V3 } from '@/shell/service/baseUrls'
import { errorText } from '@/lib/errorText'
import { parseServiceTime } from '@/lib/serviceTime'
import type { TicketComment, TicketImage } from './ticketTypes'
import { validId } from './ticketTypes'

export const THREAD_TEXTS = {
  publish: 'Kunne ikke legge til oppdateringen.',
  edit: 'Kunne ikke redigere oppdateringen.',
  remove: 'Kunne ikke slette oppdateringen.',
  removeQuestion: 'Er du sikker på at du vil slette denne oppdateringen?',
} as const

/** A picture waiting in the composer: its file and a local address of it for the preview. */
export interface PendingImage {
  id: string
  file: File
  url: string
}

const EXTENSIONS: Readonly<Record<string, string>> = {
  'image/jpeg': 'jpg',
  'image/webp': 'webp',
  'image/gif': 'gif',
  'image/bmp': 'bmp',
}

/** The file extension of a picture's MIME type; png for any type not in the table. */
export function pictureExtension(type: string): string {
  return EXTENSIONS[type.toLowerCase()] ?? 'png'
}

/** The name of the n-th picture of one paste: "skjermbilde-<ms>-<n>.<ext>". */
export function pastedPictureName(type: string, ms: number, n: number): string {
  return `skjermbilde-${ms}-${n}.${pictureExtension(type)}`
}

/** What the thread reads of a clipboard: its items, and its files for engines that list pictures only there. */
export interface ClipboardLike {
  items?: ArrayLike<{ kind?: string; type: string; getAsFile(): File | null }> | null
  files?: ArrayLike<File> | null
}

/** The pictures of a paste, renamed and numbered in clipboard order; empty when the clipboard holds none. */
export function pastedPictures(clipboard: ClipboardLike | null | undefined, now: number = Date.now()): File[] {
  const found: File[] = []
  for (const item of Array.from(clipboard?.items ?? [])) {
    if (!item.type.startsWith('image/')) continue
    const file = item.getAsFile()
    if (file) found.push(file)
  }
  if (found.length === 0)
    for (const file of Array.from(clipboard?.files ?? [])) if (file.type.startsWith('image/')) found.push(file)
  return asPastedPictures(found, now)
}

/** Pasted pictures under their paste names, numbered in order, with the paste's time. */
export function asPastedPictures(pictures: readonly Blob[], now: number = Date.now()): File[] {
  return pictures.map((picture, index) => {
    const type = picture.type || 'image/png'
    return new File([picture], pastedPictureName(type, now, index + 1), { type, lastModified: now })
  })
}

/** The clipboard's pictures read through the asynchronous clipboard, for engines whose paste event lists none. */
export async function clipboardPictures(clipboard: Pick<Clipboard, 'read'> | undefined): Promise<File[]> {
  if (!clipboard?.read) return []
  const now = Date.now()
  const pictures: Blob[] = []
  for (const item of await clipboard.read()) {
    const type = item.types.find((entry) => entry.startsWith('image/'))
    if (type) pictures.push(await item.getType(type))
  }
  return asPastedPictures(pictures, now)
}

/** The chosen files that are pictures, by MIME type; other files are dropped. */
export const imageFiles = (files: Iterable<File>): File[] => [...files].filter((file) => file.type.startsWith('image/'))

/** Where a picture is fetched from: an http(s) address as it is, else under the V3 base. */
export function pictureAddress(source: string): string {
  if (/^https?:\/\//.test(source)) return source
  return `${API_BASE_V3}${source.startsWith('/') ? '' : '/'}${source}`
}

const timeOf = (value: unknown): number => parseServiceTime(value) ?? 0

/** The thread newest first; unreadable times count as 1970, equal times keep the service's order. */
export function threadOrder(comments: readonly TicketComment[] | null | undefined): TicketComment[] {
  return (comments ?? [])
    .map((comment, index) => ({ comment, index, at: timeOf(comment.created_at) }))
    .sort((a, b) => b.at - a.at || a.index - b.index)
    .map((entry) => entry.comment)
}

/** An own update: its author and the signed-in user are the same valid id. */
export function isOwnUpdate(comment: Pick<TicketComment, 'author_id'>, currentUserId: unknown): boolean {
  const author = validId(comment.author_id)
  return author !== null && Number.isFinite(author) && author === validId(currentUserId)
}

/** True when the update carries an edit time that differs from its creation time. */
export function isEdited(comment: Pick<TicketComment, 'created_at' | 'updated_at'>): boolean {
  return (
    typeof comment.updated_at === 'string' && comment.updated_at !== '' && comment.updated_at !== comment.created_at
  )
}

/** The loaded pictures published with one update, in their loaded order. */
export function picturesOfUpdate(pictures: readonly TicketImage[], commentId: unknown): TicketImage[] {
  const id = Number(commentId)
  return pictures.filter((picture) => picture.comment_id != null && Number(picture.comment_id) === id)
}

/**
 * Sends the pictures one after another, in order; `sent` hears of each one stored. The first failure stops the
 * sequence (the rest are not sent) and is thrown.
 */
export async function uploadInOrder<T>(
  pictures: readonly T[],
  send: (picture: T) => Promise<void>,
  sent: (picture: T) => void,
): Promise<void> {
  for (const picture of pictures) {
    await send(picture)
    sent(picture)
  }
}

/** The error line after an update was saved but some of its pictures were not. */
export function partlyPublishedText(unsent: readonly string[], failure: unknown): string {
  const names = unsent.map((name) => `«${name}»`).join(', ')
  const reason = errorText(failure, 'Kunne ikke laste opp bilde.')
  return `Oppdateringen ble publisert, men ${unsent.length === 1 ? 'bildet' : 'bildene'} ${names} ble ikke lastet opp: ${reason} Trykk «Publiser» for å prøve igjen.`
}

/** A picture already shown: the source it was fetched from and its local address. */
export interface HeldPicture {
  source: string
  url: string
}

/** How many pictures are fetched at once. */
export const PICTURE_FETCHES_AT_ONCE = 6

export interface PictureFetcher {
  /** The picture's bytes from an address (through the signed-in fetch). */
  fetchBlob: (address: string) => Promise<Blob>
  /** A local address of the bytes. */
  makeUrl: (blob: Blob) => string
  /** A failure or a skipped picture, for the developer console. */
  warn: (...parts: unknown[]) => void
  /** True while this load is still the newest; checked before each fetch starts. */
  current?: () => boolean
  /** Pictures already shown, by picture id: one listed again from the same source keeps its address unfetched. */
  held?: ReadonlyMap<string, HeldPicture>
  /** Fetches running at once; PICTURE_FETCHES_AT_ONCE unless given. */
  atOnce?: number
}

/**
 * Fetches the listed pictures a few at a time; each kept record has `api_url` set to its source and `url` to a
 * local address, in list order whatever order the fetches end in. A picture held from the same source is taken over
 * without a fetch. A picture without an address or whose fetch fails is skipped with a console line. `made` lists the
 * addresses this call created (never the held ones). When the load is no longer current, no further fetch starts;
 * the fetches under way are let finish and the result comes back `abandoned`, for the caller to release `made`.
 */
export async function fetchPictures(
  list: readonly TicketImage[],
  fetcher: PictureFetcher,
): Promise<{ kept: TicketImage[]; made: string[]; abandoned: boolean }> {
  const slots: Array<TicketImage | undefined> = new Array(list.length)
  const made: string[] = []
  const stale = () => fetcher.current !== undefined && !fetcher.current()
  let next = 0
  let abandoned = false

  async function worker(): Promise<void> {
    while (next < list.length) {
      if (stale()) {
        abandoned = true
        return
      }
      const index = next++
      const picture = list[index]
      const source = [picture?.api_url, picture?.url].find((value) => typeof value === 'string' && value !== '')
      if (!source) {
        fetcher.warn(`Bilde ${picture?.id} mangler URL.`)
        continue
      }
      const held = fetcher.held?.get(String(picture.id))
      if (held && held.source === source) {
        slots[index] = { ...picture, api_url: source, url: held.url }
        continue
      }
      let blob: Blob
      try {
        blob = await fetcher.fetchBlob(pictureAddress(source))
      } catch (failure) {
        fetcher.warn(`Kunne ikke hente bilde ${picture.id}:`, failure)
        continue
      }
      const url = fetcher.makeUrl(blob)
      made.push(url)
      slots[index] = { ...picture, api_url: source, url }
    }
  }

  const workers = Math.max(1, Math.min(Math.floor(fetcher.atOnce ?? PICTURE_FETCHES_AT_ONCE) || 1, list.length))
  await Promise.all(Array.from({ length: workers }, worker))
  const kept = slots.filter((picture): picture is TicketImage => picture !== undefined)
  return { kept, made, abandoned: abandoned || stale() }
}
