// Page-visit logging. (Does nothing until the session work lands.)
import type { Router } from 'vue-router'

export function installVisitTracking(_router: Router): void {}
