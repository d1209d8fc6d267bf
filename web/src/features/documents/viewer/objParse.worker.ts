// Parses an OBJ file off the page's thread: bytes in, the parsed tree out as plain data (objModel.ts), both handed
// over without copying. It says when it is ready, and only then gets the bytes (parseModel.ts).
import { parseObjText, treeToData } from './objModel'

self.onmessage = (event: MessageEvent<ArrayBuffer>) => {
  try {
    const { objects, transfer } = treeToData(parseObjText(new TextDecoder().decode(event.data)))
    self.postMessage({ objects }, { transfer })
  } catch (error) {
    self.postMessage({ error: error instanceof Error && error.message ? error.message : '' })
  }
}
self.postMessage({ ready: true })
