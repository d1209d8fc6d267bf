/// <reference types="vite/client" />
declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}
// noVNC ships without types; the viewer describes the part it uses in features/vnc/vncClient.ts.
declare module '@novnc/novnc/lib/rfb.js'
