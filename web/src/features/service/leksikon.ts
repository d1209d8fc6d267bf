// The service lexicon's slide reader: the slide list from the build's image list, and the reader's state and
// operations (paging, the page field, keys and the in-window fullscreen).
import { computed, nextTick, ref } from 'vue'

export interface LeksikonSlide {
  /** The file name: the last "/"-separated segment of its source path. */
  name: string
  url: string
}

export const SLIDE_FOLDER = 'src/assets/images/gremunds-leksikon'

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' })

/** Runs of digits compare as numbers ("Lysbilde2" before "Lysbilde10"); case and accents are ignored. */
export function compareSlideNames(a: string, b: string): number {
  return collator.compare(a, b)
}

/** The slides of a (source path → URL) list in display order; an empty list fails with the reader's text. */
export function slidesFrom(images: Record<string, string>): LeksikonSlide[] {
  const slides = Object.entries(images).map(([source, url]) => ({
    name: source.slice(source.lastIndexOf('/') + 1),
    url,
  }))
  slides.sort((a, b) => compareSlideNames(a.name, b.name))
  if (slides.length === 0) throw new Error(`Fant ingen bilder i ${SLIDE_FOLDER}.`)
  return slides
}

// The keys that page, and where they go; their default action (scrolling) is suppressed.
const PAGING_KEYS: Record<string, 'next' | 'previous' | 'first' | 'last'> = {
  ArrowRight: 'next',
  ArrowDown: 'next',
  PageDown: 'next',
  ArrowLeft: 'previous',
  ArrowUp: 'previous',
  PageUp: 'previous',
  Home: 'first',
  End: 'last',
}

export interface ReaderOptions {
  /** The build's image list of the slide folder (source path → URL); called once by `loadSlides`. */
  images: () => Record<string, string>
  /** True while the page's workspace tab is in front. */
  tabActive: () => boolean
  /** The thumbnail strip, for scrolling the chosen page's thumbnail into view. */
  strip?: () => HTMLElement | null | undefined
}

export function useLeksikonReader(options: ReaderOptions) {
  const loading = ref(true)
  const errorText = ref('')
  const slides = ref<LeksikonSlide[]>([])
  const currentPage = ref(1)
  const pageField = ref<number | string>(1)
  const imageLoaded = ref(false)
  const fullscreen = ref(false)

  const count = computed(() => slides.value.length)
  const currentSlide = computed(() => slides.value[currentPage.value - 1])
  const progress = computed(() => (count.value ? (currentPage.value / count.value) * 100 : 0))
  const progressText = computed(() => `${Math.round(progress.value)} %`)

  function loadSlides(): void {
    loading.value = true
    errorText.value = ''
    try {
      slides.value = slidesFrom(options.images())
      currentPage.value = 1
      pageField.value = 1
    } catch (error) {
      slides.value = []
      errorText.value = (error instanceof Error && error.message) || 'Kunne ikke laste leksikonet.'
    } finally {
      loading.value = false
    }
  }

  function scrollThumbnailIntoView(page: number): void {
    const thumb = options.strip?.()?.querySelector<HTMLElement>(`[data-page="${page}"]`)
    thumb?.scrollIntoView({ behavior: 'smooth', block: 'nearest', inline: 'center' })
  }

  function goToPage(n: number): void {
    if (!count.value) return
    const page = Math.min(count.value, Math.max(1, n))
    pageField.value = page
    if (page !== currentPage.value) {
      currentPage.value = page
      imageLoaded.value = false
    }
    void nextTick(() => scrollThumbnailIntoView(page))
  }

  // An emptied field or one that is no number puts the current page back; a fraction goes to the nearest page.
  function applyPageInput(): void {
    const raw = String(pageField.value).trim()
    const value = raw === '' ? NaN : Number(raw)
    if (!Number.isFinite(value)) {
      pageField.value = currentPage.value
      return
    }
    goToPage(Math.round(value))
  }

  function toggleFullscreen(): void {
    fullscreen.value = !fullscreen.value
  }

  function exitFullscreen(): void {
    if (fullscreen.value) fullscreen.value = false
  }

  function handleReaderKeydown(event: KeyboardEvent): void {
    if (!options.tabActive() || !count.value) return
    const target = event.target as Element | null
    if (target && (target.nodeName === 'INPUT' || target.nodeName === 'TEXTAREA')) {
      if (event.key === 'Escape') (target as HTMLElement).blur()
      return
    }
    const move = PAGING_KEYS[event.key]
    if (move) {
      event.preventDefault()
      const page = { next: currentPage.value + 1, previous: currentPage.value - 1, first: 1, last: count.value }[move]
      goToPage(page)
    } else if (event.key === 'Escape') exitFullscreen()
  }

  return {
    loading,
    errorText,
    slides,
    currentPage,
    pageField,
    imageLoaded,
    fullscreen,
    count,
    currentSlide,
    progress,
    progressText,
    loadSlides,
    goToPage,
    applyPageInput,
    scrollThumbnailIntoView,
    toggleFullscreen,
    exitFullscreen,
    handleReaderKeydown,
  }
}
