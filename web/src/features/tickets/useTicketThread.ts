// The updates thread of the ticket page: the composer with its waiting pictures, publishing, editing and deleting
// of one's own updates, the ticket's pictures fetched as local object URLs, and the lightbox. Its state belongs to
// the page, so the composer survives the page's reloads; every object URL is released when no longer shown.
import { computed, reactive, shallowRef } from 'vue'
import { authFetch } from '@/shell/service/authFetch'
import { errorText } from '@/lib/errorText'
import { isPictureTooLarge, picturesLeftOutText } from '@/lib/pictureUpload'
import { pictureObjectUrl, safePicture } from '@/lib/safePicture'
import { addTicketComment, ticketPageJson, uploadTicketImage } from './ticketClient'
import { makeThumbnail } from './pictureThumbs'
import type { TicketComment, TicketImage } from './ticketTypes'
import type { useTicketPage } from './useTicketPage'
import {
  clipboardPictures,
  fetchPictures,
  imageFiles,
  isOwnUpdate,
  partlyPublishedText,
  pastedPictures,
  THREAD_TEXTS,
  threadOrder,
  uploadInOrder,
  type ClipboardLike,
  type HeldPicture,
  type PendingImage,
} from './ticketThread'
import { routeTicketId } from './useTicketPage'

type TicketPage = Pick<
  ReturnType<typeof useTicketPage>,
  'ticket' | 'error' | 'loadTicketPage' | 'loadTicketActivity' | 'onPageLoad'
>

export interface TicketThreadClient {
  addTicketComment: typeof addTicketComment
  uploadTicketImage: typeof uploadTicketImage
  pageJson: typeof ticketPageJson
  fetchBlob: (address: string) => Promise<Blob>
  /** A small copy of a fetched picture for its thumbnails, or null to show the picture itself. */
  thumbnail: (picture: Blob) => Promise<Blob | null>
  confirm: (question: string) => boolean | Promise<boolean>
}

const defaultClient: TicketThreadClient = {
  addTicketComment,
  uploadTicketImage,
  pageJson: ticketPageJson,
  fetchBlob: async (address) => (await authFetch(address)).blob(),
  thumbnail: makeThumbnail,
  confirm: (question) => window.confirm(question),
}

const blobUrl = (url: unknown): url is string => typeof url === 'string' && url.startsWith('blob:')

export function useTicketThread(page: TicketPage, client: TicketThreadClient = defaultClient) {
  const composer = reactive({
    text: '',
    pending: [] as PendingImage[],
    /** Why the last pictures chosen or pasted were not all taken (a picture over the service's limit). */
    refused: '',
    /** The saved update that the waiting pictures belong to, after a publish whose pictures did not all go. */
    savedCommentId: null as number | null,
  })
  const flags = reactive({ publishing: false, uploading: false, saving: false, deleting: false })
  const edit = reactive({ id: null as number | null, text: '' })
  const menuId = shallowRef<number | null>(null)
  const pictures = shallowRef<TicketImage[]>([])
  const lightbox = reactive({ open: false, index: 0 })

  const thread = computed(() => threadOrder(page.ticket.value?.comments))
  const currentUserId = computed(() => page.ticket.value?.current_user_id)
  const isOwn = (comment: TicketComment) => isOwnUpdate(comment, currentUserId.value)
  const editedComment = computed(() =>
    edit.id === null ? undefined : thread.value.find((comment) => Number(comment.id) === edit.id),
  )
  const busy = computed(() => flags.publishing || flags.uploading)
  const canPublish = computed(
    () =>
      !busy.value &&
      page.ticket.value !== null &&
      (composer.text.trim() !== '' || (composer.savedCommentId !== null && composer.pending.length > 0)),
  )
  const dirty = computed(
    () =>
      composer.text.trim() !== '' ||
      composer.pending.length > 0 ||
      (editedComment.value !== undefined && edit.text !== editedComment.value.comment) ||
      flags.publishing ||
      flags.uploading ||
      flags.saving,
  )

  /**
   * The chosen files wait with an address of the page's origin that a user may open as its own tab: it is made from
   * the picture made safe (an SVG cleaned of what can run), while the file itself is what goes up.
   */
  function addPictures(files: readonly File[]): void {
    const tooLarge = files.filter(isPictureTooLarge)
    if (files.length > 0)
      composer.refused = tooLarge.length ? picturesLeftOutText(tooLarge.map((file) => file.name)) : ''
    for (const file of files) {
      if (tooLarge.includes(file)) continue
      const id = crypto.randomUUID()
      composer.pending.push({ id, file, url: '' })
      void pictureObjectUrl(file).then(
        (url) => {
          const waiting = composer.pending.find((entry) => entry.id === id)
          if (waiting) waiting.url = url
          else URL.revokeObjectURL(url)
        },
        (failure) => console.warn('Kunne ikke vise bildet som venter:', failure),
      )
    }
  }

  const addChosen = (files: Iterable<File>) => addPictures(imageFiles(files))

  /** Takes the pictures of a paste; true when it took any, so the usual paste is suppressed. */
  function addPasted(clipboard: ClipboardLike | null | undefined): boolean {
    const files = pastedPictures(clipboard)
    addPictures(files)
    return files.length > 0
  }

  /**
   * A paste whose event listed no pictures and no text: the window's engine may hand pictures only to the
   * asynchronous clipboard, so they are read from there. Nothing readable adds nothing.
   */
  async function addFromClipboard(clipboard = globalThis.navigator?.clipboard): Promise<void> {
    try {
      addPictures(await clipboardPictures(clipboard))
    } catch (failure) {
      console.warn('Kunne ikke lese bilder fra utklippstavlen:', failure)
    }
  }

  function removePending(id: string): void {
    const picture = composer.pending.find((entry) => entry.id === id)
    if (!picture) return
    URL.revokeObjectURL(picture.url)
    composer.pending = composer.pending.filter((entry) => entry !== picture)
    if (composer.pending.length === 0) composer.savedCommentId = null
  }

  function releasePending(): void {
    for (const picture of composer.pending) URL.revokeObjectURL(picture.url)
    composer.pending = []
    composer.savedCommentId = null
  }

  const ticketId = () => routeTicketId(page.ticket.value?.id)

  async function publish(): Promise<void> {
    const id = ticketId()
    if (id === null || !canPublish.value) return
    flags.publishing = true
    page.error.value = ''
    let commentId = composer.savedCommentId
    let saved = commentId !== null
    try {
      if (commentId === null) {
        const created = await client.addTicketComment(id, composer.text.trim())
        commentId = routeTicketId(created?.id)
        saved = true
        composer.text = ''
      }
      const waiting = [...composer.pending]
      if (waiting.length > 0) {
        flags.uploading = true
        try {
          await uploadInOrder(
            waiting,
            (picture) => client.uploadTicketImage(id, picture.file, commentId),
            (picture) => removePending(picture.id),
          )
          await Promise.all([loadTicketImages(id), page.loadTicketActivity()])
        } finally {
          flags.uploading = false
        }
      }
      releasePending()
      await page.loadTicketPage()
    } catch (failure) {
      if (!saved) {
        page.error.value = errorText(failure, THREAD_TEXTS.publish)
      } else {
        // The update is stored: show it and the pictures that went, and keep the rest tied to it for a retry.
        composer.savedCommentId = commentId
        const unsent = composer.pending.map((picture) => picture.file.name)
        await page.loadTicketPage()
        page.error.value = partlyPublishedText(unsent, failure)
      }
    } finally {
      flags.publishing = false
    }
  }

  function toggleMenu(comment: TicketComment): void {
    const id = Number(comment.id)
    menuId.value = menuId.value === id ? null : id
  }

  function startEdit(comment: TicketComment): void {
    menuId.value = null
    edit.id = Number(comment.id)
    edit.text = comment.comment ?? ''
  }

  function cancelEdit(): void {
    edit.id = null
    edit.text = ''
  }

  async function saveEdit(): Promise<void> {
    const id = ticketId()
    const comment = editedComment.value
    const text = edit.text.trim()
    if (id === null || !comment || !isOwn(comment) || !text || flags.saving) return
    flags.saving = true
    page.error.value = ''
    try {
      await client.pageJson(`/support/tickets/${id}/comments/${Number(comment.id)}`, {
        method: 'PATCH',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ comment: text }),
      })
      cancelEdit()
      await page.loadTicketPage()
    } catch (failure) {
      page.error.value = errorText(failure, THREAD_TEXTS.edit)
    } finally {
      flags.saving = false
    }
  }

  async function remove(comment: TicketComment): Promise<void> {
    const id = ticketId()
    if (id === null || flags.deleting || !isOwn(comment)) return
    if (!(await client.confirm(THREAD_TEXTS.removeQuestion))) return
    flags.deleting = true
    page.error.value = ''
    try {
      await client.pageJson(`/support/tickets/${id}/comments/${Number(comment.id)}`, { method: 'DELETE' })
      menuId.value = null
      await page.loadTicketPage()
    } catch (failure) {
      page.error.value = errorText(failure, THREAD_TEXTS.remove)
    } finally {
      flags.deleting = false
    }
  }

  let imagesGeneration = 0
  /**
   * The thumbnail address of each loaded picture's address. Thumbnails are made while the pictures are fetched and
   * are all in place before the list is shown, so the thumbnails never read the full pictures' bytes.
   */
  const thumbs = new Map<string, string>()
  const thumbOf = (picture: TicketImage): string | undefined => thumbs.get(picture.url ?? '') ?? picture.url

  async function addThumb(url: string, picture: Blob): Promise<void> {
    const thumb = await client.thumbnail(picture).catch(() => null)
    if (thumb) thumbs.set(url, URL.createObjectURL(thumb))
  }

  function revoke(url: string): void {
    URL.revokeObjectURL(url)
    const thumb = thumbs.get(url)
    if (thumb !== undefined) URL.revokeObjectURL(thumb)
    thumbs.delete(url)
  }
  const releaseUrls = (list: readonly TicketImage[]) => {
    for (const picture of list) if (blobUrl(picture.url)) revoke(picture.url)
  }

  function releasePictures(): void {
    releaseUrls(pictures.value)
    pictures.value = []
  }

  /**
   * Replaces the loaded pictures with the ticket's list. Pictures already shown are kept by id and not fetched again;
   * the rest are fetched a few at a time. What is shown stays until the new list replaces it in one step, and the
   * addresses no longer shown are released then. Only the newest load writes: a superseded one releases what it made.
   */
  async function loadTicketImages(id: number): Promise<void> {
    const generation = ++imagesGeneration
    const current = () => generation === imagesGeneration
    let list: TicketImage[]
    try {
      const reply = await client.pageJson<TicketImage[]>(`/support/tickets/${id}/images`)
      list = Array.isArray(reply) ? reply : []
    } catch (failure) {
      console.warn('Kunne ikke hente ticketbilder:', failure)
      if (current()) releasePictures()
      return
    }
    if (!current()) return
    const held = new Map<string, HeldPicture>()
    for (const picture of pictures.value)
      if (blobUrl(picture.url) && typeof picture.api_url === 'string')
        held.set(String(picture.id), { source: picture.api_url, url: picture.url })
    const thumbing: Promise<void>[] = []
    const { kept, made, abandoned } = await fetchPictures(list, {
      fetchBlob: async (address) => safePicture(await client.fetchBlob(address)),
      makeUrl: (blob) => {
        const url = URL.createObjectURL(blob)
        thumbing.push(addThumb(url, blob))
        return url
      },
      warn: (...parts) => console.warn(...parts),
      current,
      held,
    })
    await Promise.all(thumbing)
    if (abandoned || !current()) {
      for (const url of made) revoke(url)
      return
    }
    const shown = new Set(kept.map((picture) => picture.url))
    releaseUrls(pictures.value.filter((picture) => !shown.has(picture.url)))
    pictures.value = kept
    if (lightbox.index >= kept.length) lightbox.index = 0
    if (kept.length === 0) lightbox.open = false
  }

  page.onPageLoad({
    started: () => {
      cancelEdit()
      menuId.value = null
    },
    load: loadTicketImages,
  })

  function openLightbox(picture: TicketImage): void {
    const index = pictures.value.findIndex((entry) => entry.id === picture.id)
    if (index < 0) return
    lightbox.index = index
    lightbox.open = true
  }

  /** Everything the thread holds in object URLs, at the page's end. */
  function dispose(): void {
    imagesGeneration++
    releasePending()
    releasePictures()
    lightbox.open = false
  }

  return {
    composer,
    flags,
    edit,
    menuId,
    pictures,
    thumbOf,
    lightbox,
    thread,
    busy,
    canPublish,
    dirty,
    isOwn,
    addChosen,
    addPasted,
    addFromClipboard,
    removePending,
    publish,
    toggleMenu,
    startEdit,
    cancelEdit,
    saveEdit,
    remove,
    loadTicketImages,
    openLightbox,
    dispose,
  }
}
