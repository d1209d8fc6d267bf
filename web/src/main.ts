import App from './shell/App.vue'
import { bootApp, showBootFailure } from './shell/boot'
import { createAppRouter } from './shell/router'
import { adoptLaunchKey, checkSeamAccess } from './host/seam'

// Before the router reads the address: a start address carries the launch key in its fragment.
adoptLaunchKey()
checkSeamAccess()
bootApp(App, createAppRouter).catch(showBootFailure)
