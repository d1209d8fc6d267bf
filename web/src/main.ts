import App from './shell/App.vue'
import { bootApp, showBootFailure } from './shell/boot'
import { createAppRouter } from './shell/router'

bootApp(App, createAppRouter).catch(showBootFailure)
