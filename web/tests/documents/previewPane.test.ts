// The preview pane while its frame opens the file: the web view's PDF viewer leaves the frame blank for seconds.
import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { ref, shallowRef } from 'vue'
import DocumentPreviewPane from '@/features/documents/DocumentPreviewPane.vue'
import type { DocumentPreview } from '@/features/documents/documentPreview'
import type { LibraryFile } from '@/features/documents/libraryFiles'

function paneWith(shown: { htmlPage?: string; objectUrl?: string }) {
  const preview = {
    selectedFile: shallowRef<LibraryFile | null>({ id: 1, name: 'Håndbok', extension: 'pdf', size_bytes: 300_000 }),
    loading: ref(false),
    error: ref(''),
    htmlPage: ref(shown.htmlPage ?? ''),
    objectUrl: ref(shown.objectUrl ?? ''),
  } as unknown as DocumentPreview
  return { preview, wrapper: mount(DocumentPreviewPane, { props: { preview, downloadingId: null } }) }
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
})
