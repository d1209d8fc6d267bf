// Installed in the page before a burst of typing, the same in the window and in Chromium. It notes when each key
// press (keydown) reached the page and when the character each input put in was painted (the first moment after the
// next animation frame), on the wall clock the drivers use too. report() hands back the fields' values and the
// timings against the burst's sending (its start and end, from the driver); settled() tells when the burst is in.
;(() => {
  const now = () => performance.timeOrigin + performance.now()
  const log = { keys: [], paints: [], lastEvent: now() }
  document.addEventListener(
    'keydown',
    () => {
      log.keys.push(now())
      log.lastEvent = now()
    },
    true,
  )
  document.addEventListener(
    'input',
    () => {
      const at = log.paints.push(null) - 1
      log.lastEvent = now()
      requestAnimationFrame(() => setTimeout(() => (log.paints[at] = now()), 0))
    },
    true,
  )
  const valueOf = (selector) => document.querySelector(selector)?.value ?? null
  const prefix = (a, b) => {
    let i = 0
    while (a && b && i < a.length && i < b.length && a[i] === b[i]) i++
    return i
  }
  // What of the plan's texts the fields can take: a field with a maximum length keeps the characters up to it.
  const limit = (selector) => {
    const max = document.querySelector(selector)?.maxLength ?? -1
    return max >= 0 ? max : Infinity
  }
  const expected = (plan) =>
    Math.min(plan.text.length, limit(plan.field)) +
    (plan.otherTakesText ? Math.min(plan.rest.length, limit(plan.other)) : 0)
  // Every key typed has reached the page and every character is in, or nothing came for `quietMs`. (Where the other
  // field takes no text its keys still come: the next page must not be opened under them.)
  log.settled = (plan, quietMs) =>
    (log.keys.length >= plan.text.length + plan.rest.length &&
      (valueOf(plan.field)?.length ?? 0) + (valueOf(plan.other)?.length ?? 0) >= expected(plan)) ||
    now() - log.lastEvent > quietMs
  log.report = (plan, sentStart, sentEnd) => {
    const field = valueOf(plan.field)
    const other = valueOf(plan.other)
    const typed = plan.text.length + plan.rest.length
    const paints = log.paints.filter((t) => t !== null)
    // Each character's sending time, spread evenly over the burst (xdotool sends them at an even pace).
    const sentAt = (i) => sentStart + (typed > 1 ? (i * (sentEnd - sentStart)) / (typed - 1) : 0)
    return {
      field,
      other,
      inPlace: prefix(field, plan.text) + (plan.otherTakesText ? prefix(other, plan.rest) : 0),
      expected: expected(plan),
      keys: log.keys.length,
      keysPerSecond:
        log.keys.length > 1 ? ((log.keys.length - 1) * 1000) / (log.keys[log.keys.length - 1] - log.keys[0]) : 0,
      sentPerSecond: typed > 1 ? ((typed - 1) * 1000) / (sentEnd - sentStart) : 0,
      keyToPaint: paints.map((t, i) => t - sentAt(i)),
      lastPaintAfterEnd: paints.length ? paints[paints.length - 1] - sentEnd : null,
    }
  }
  window.__typing = log
})()
