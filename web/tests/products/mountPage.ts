// Mounts a product page as its workspace tab would: with a router for the header's links and a tab context whose
// active flag and title the test can see.
import { h, ref, type Component } from 'vue'
import { mount, type VueWrapper } from '@vue/test-utils'
import { createMemoryHistory, createRouter } from 'vue-router'
import { WORKSPACE_TAB_KEY, type WorkspaceTabContext } from '@/shell/workspace/context'

export interface MountedPage {
  page: VueWrapper
  active: ReturnType<typeof ref<boolean>>
  titles: string[]
}

export function mountPage(component: Component): MountedPage {
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [{ path: '/:any(.*)*', component: { render: () => h('div') } }],
  })
  const active = ref(true)
  const titles: string[] = []
  const tab = { active, setTitle: (title: string) => titles.push(title) } as unknown as WorkspaceTabContext
  const page = mount(component, {
    attachTo: document.body,
    global: { plugins: [router], provide: { [WORKSPACE_TAB_KEY as symbol]: tab } },
  })
  return { page, active, titles }
}

/** The texts of a table's body cells, row by row. */
export function tableRows(page: VueWrapper): string[][] {
  return page.findAll('tbody tr').map((row) => row.findAll('td').map((cell) => cell.text()))
}
