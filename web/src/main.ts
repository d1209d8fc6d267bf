import App from './shell/App.vue'
import { bootApp, showBootFailure } from './shell/boot'
import { registerFrameParts } from './shell/layouts/frameParts'
import { createAppRouter } from './shell/router'
import { joinRoutes } from './shell/routes'
import { adoptLaunchKey, checkSeamAccess } from './host/seam'
import { featureFrameParts, featureRoutes } from './features'

// Before the router reads the address: a start address carries the launch key in its fragment.
adoptLaunchKey()
checkSeamAccess()
registerFrameParts(featureFrameParts)
const routes = joinRoutes(featureRoutes)
bootApp(App, (pinia) => createAppRouter(pinia, routes)).catch(showBootFailure)
