// The page's side of the 3D viewer benchmark, run in Chromium and in the window alike, before the viewer is opened:
//   window.__longTasks   long tasks, [start, duration] (where the browser reports them: Chromium)
//   window.__stalls      the main thread's stalls of 100 ms and more, [start, duration], seen as the lateness of a
//                        short timer (every browser; the window has no long-task entries)
//   window.__framesDrawn animation frames in which WebGL drew something
//   window.__openModel(route, name)  opens the route; resolves with [opened, first frame], the first frame being the
//                        animation frame after the toolbar shows the model's name
;(() => {
  window.__longTasks = []
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longTasks.push([e.startTime, e.duration])
    }).observe({ type: 'longtask', buffered: true })
  } catch {
    // no long-task entries here
  }
  window.__stalls = []
  const TICK = 20
  let last = performance.now()
  setInterval(() => {
    const now = performance.now()
    if (now - last >= 100) window.__stalls.push([last, now - last])
    last = now
  }, TICK)
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype])
    for (const name of ['drawArrays', 'drawElements']) {
      const original = proto[name]
      proto[name] = function (...args) {
        window.__drew = true
        return original.apply(this, args)
      }
    }
  window.__framesDrawn = 0
  const tick = () => {
    if (window.__drew) window.__framesDrawn++
    window.__drew = false
    requestAnimationFrame(tick)
  }
  requestAnimationFrame(tick)
  window.__openModel = (route, name) =>
    new Promise((resolve) => {
      const opened = performance.now()
      location.hash = route
      const check = () =>
        document.querySelector('.model-name')?.textContent === name
          ? requestAnimationFrame(() => resolve([opened, performance.now()]))
          : setTimeout(check, 10)
      check()
    })
})()
