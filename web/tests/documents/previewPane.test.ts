// The preview pane while its frame opens the file: the web view's PDF viewer leaves the frame blank for seconds.
import { describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { ref, shallowRef } from 'vue'
import DocumentPreviewPane from '@/features/documents/DocumentPreviewPane.vue'
import type { DocumentPreview } from '@/features/documents/documentPreview'
import type { LibraryFile } from '@/features/documents/libraryFiles'

function paneWith(shown: { htmlPage?: string; objectUrl?: string }, options: { attachTo?: HTMLElement } = {}) {
  const preview = {
    selectedFile: shallowRef<LibraryFile | null>({ id: 1, name: 'Håndbok', extension: 'pdf', size_bytes: 300_000 }),
    loading: ref(false),
    error: ref(''),
    htmlPage: ref(shown.htmlPage ?? ''),
    objectUrl: ref(shown.objectUrl ?? ''),
  } as unknown as DocumentPreview
  return { preview, wrapper: mount(DocumentPreviewPane, { props: { preview, downloadingId: null }, ...options }) }
}

const loadingShown = (wrapper: ReturnType<typeof mount>) => wrapper.find('.preview-frame-loading').exists()

describe('a frame that is still opening its file', () => {
  it.each([
    ['a PDF from an address', { objectUrl: 'blob:test/1' }],
    ['a converted Word document', { htmlPage: '<p>Hei</p>' }],
  ])('%s shows the spinner until the frame has loaded', async (_what, shown) => {
    const { wrapper } = paneWith(shown)
    expect(loadingShown(wrapper)).toBe(true)
    expect(wrapper.find('.preview-frame-box').attributes('aria-busy')).toBe('true')
    await wrapper.find('iframe').trigger('load')
    expect(loadingShown(wrapper)).toBe(false)
    expect(wrapper.find('.preview-frame-box').attributes('aria-busy')).toBe('false')
  })

  it('shows it again for the next file', async () => {
    const { wrapper, preview } = paneWith({ objectUrl: 'blob:test/1' })
    await wrapper.find('iframe').trigger('load')
    preview.objectUrl.value = 'blob:test/2'
    await wrapper.vm.$nextTick()
    expect(loadingShown(wrapper)).toBe(true)
    expect(wrapper.find('iframe').attributes('src')).toBe('blob:test/2')
  })

  it('a PDF viewer that is a page of its own in the frame ends the spinner when that inner page has loaded', async () => {
    vi.useFakeTimers()
    try {
      const { wrapper } = paneWith({ objectUrl: 'blob:test/1' }, { attachTo: document.body })
      const frameDocument = (wrapper.find('iframe').element as HTMLIFrameElement).contentDocument!
      const inner = frameDocument.createElement('iframe')
      ;(frameDocument.documentElement ?? frameDocument.appendChild(frameDocument.createElement('html'))).append(inner)
      await vi.advanceTimersByTimeAsync(200)
      expect(loadingShown(wrapper)).toBe(true)
      inner.dispatchEvent(new Event('load'))
      await wrapper.vm.$nextTick()
      expect(loadingShown(wrapper)).toBe(false)
      wrapper.unmount()
    } finally {
      vi.useRealTimers()
    }
  })
})
