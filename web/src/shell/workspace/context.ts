// What a page inside a workspace tab may ask of its tab. Outside a tab the helpers are inert.
import {
  computed,
  getCurrentInstance,
  inject,
  onBeforeUnmount,
  toValue,
  watch,
  type ComputedRef,
  type InjectionKey,
  type MaybeRefOrGetter,
  type Ref,
} from 'vue'

export interface WorkspaceTabContext {
  active: Readonly<Ref<boolean>>
  confirmLeave: () => Promise<boolean>
  close: () => Promise<void>
  setTitle: (title: string) => void
  setDirty: (key: unknown, dirty: boolean) => void
}

export const WORKSPACE_TAB_KEY = 'zelmo-workspace-tab' as unknown as InjectionKey<WorkspaceTabContext>

export interface WorkspaceTabOptions {
  title?: MaybeRefOrGetter<string | null | undefined>
  dirty?: MaybeRefOrGetter<boolean>
}

export function useWorkspaceTabContext(): WorkspaceTabContext | undefined {
  return inject(WORKSPACE_TAB_KEY, undefined)
}

/** Names the tab and marks it dirty from the page's own values; returns the context, or nothing outside a tab. */
export function useWorkspaceTab(options: WorkspaceTabOptions = {}): WorkspaceTabContext | undefined {
  const context = useWorkspaceTabContext()
  if (!context) return undefined
  const { title, dirty } = options
  if (title !== undefined) {
    watch(
      () => toValue(title),
      (value) => {
        if (typeof value === 'string' && value.trim()) context.setTitle(value)
      },
      { immediate: true },
    )
  }
  if (dirty !== undefined) {
    const key = Symbol('workspace-dirty')
    watch(
      () => !!toValue(dirty),
      (value) => context.setDirty(key, value),
      { immediate: true, flush: 'sync' },
    )
    if (getCurrentInstance()) onBeforeUnmount(() => context.setDirty(key, false))
  }
  return context
}

const alwaysActive = computed(() => true)

/** True while the page's tab is in front; always true outside a tab. */
export function useWorkspaceTabActive(): ComputedRef<boolean> | Readonly<Ref<boolean>> {
  return useWorkspaceTabContext()?.active ?? alwaysActive
}

/** The question before dropping every tab; outside a tab it resolves true without asking. */
export function useWorkspaceConfirmLeave(): () => Promise<boolean> {
  return useWorkspaceTabContext()?.confirmLeave ?? (() => Promise.resolve(true))
}
