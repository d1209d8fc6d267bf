// State the main layout owns and hands to the parts placed in its sidebar (the version badge sets the admin flag).
import { inject, provide, ref, type InjectionKey, type Ref } from 'vue'

export interface FrameState {
  /** Whether the sidebar shows its "Admin" link: set from the version endpoint's answer, false at mount. */
  adminFlag: Ref<boolean>
}

const FRAME_STATE_KEY: InjectionKey<FrameState> = Symbol('frame-state')

export function provideFrameState(): FrameState {
  const state: FrameState = { adminFlag: ref(false) }
  provide(FRAME_STATE_KEY, state)
  return state
}

/** The main layout's state; a fresh, unshared one outside the main layout. */
export function useFrameState(): FrameState {
  return inject(FRAME_STATE_KEY, () => ({ adminFlag: ref(false) }), true)
}
