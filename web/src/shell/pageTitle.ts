// Service pages name the document once, when their tab first shows them; later navigation sets it from the route.
import { onMounted } from 'vue'
import { PRODUCT_NAME } from '@/shell/guards'

export function usePageDocumentTitle(name: string): void {
  onMounted(() => {
    document.title = `${name} – ${PRODUCT_NAME}`
  })
}
