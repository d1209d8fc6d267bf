// Installed in the page before a burst of typing, the same in the window and in Chromium: the time of every key
// press (keydown) and input, and of the first animation frame after each, on the page's own clock. report() hands
// back the fields' values and the key-to-paint times.
;(() => {
  const log = { keys: [], inputs: [], keyToPaint: [], inputToPaint: [], lastEvent: performance.now() }
  const timed = (list) => {
    const start = performance.now()
    const at = list.length
    list.push(null)
    log.lastEvent = start
    requestAnimationFrame(() => (list[at] = performance.now() - start))
    return start
  }
  document.addEventListener('keydown', (event) => log.keys.push([timed(log.keyToPaint), event.key]), true)
  document.addEventListener('input', () => log.inputs.push(timed(log.inputToPaint)), true)
  log.report = (field, other) => ({
    field: document.querySelector(field)?.value ?? null,
    other: document.querySelector(other)?.value ?? null,
    keys: log.keys.length,
    inputs: log.inputs.length,
    arrivalMs: log.keys.length ? log.keys[log.keys.length - 1][0] - log.keys[0][0] : 0,
    // The longest wait between two keys, and after which key it came.
    gap: log.keys.slice(1).reduce((g, [t], i) => (t - log.keys[i][0] > g[0] ? [t - log.keys[i][0], i + 1] : g), [0, 0]),
    keyToPaint: log.keyToPaint.filter((t) => t !== null),
    inputToPaint: log.inputToPaint.filter((t) => t !== null),
  })
  window.__typing = log
})()
