// Answers whether WebGL 2 works here, from a context made on an OffscreenCanvas: off the page's thread, so the page
// is not held up while a software renderer starts (webglProbe.ts).
function webglWorks(): boolean {
  try {
    return typeof OffscreenCanvas !== 'undefined' && new OffscreenCanvas(1, 1).getContext('webgl2') !== null
  } catch {
    return false
  }
}

self.postMessage({ webgl: webglWorks() })
