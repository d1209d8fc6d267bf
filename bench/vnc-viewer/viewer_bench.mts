// The VNC viewer page in Chromium with the program's real bridge, against an Xvnc (1280 × 800, no password) on the
// test host 192.168.250.11:5900. Two figures:
// - from the click on the shortcut "HMI CS1" to the desktop's first pixels in the client's canvas (goal < 1.5 s),
//   over several rounds with "Koble fra" between them;
// - a remote desktop that repaints its whole screen 20 times a second (a new solid colour each time): the changes
//   seen in the canvas, sampled on every animation frame (goal ≥ 15 a second).
// Run with bench/vnc-viewer/run [rounds] [seconds]; it starts the stand-in, the program in serve mode and Chromium.
import { spawn } from 'node:child_process'
import { until, withSignedInPage } from '../support/signedInPage.mts'
import { desktopColour, startVncServer } from '../../e2e/support/vnc/fixtures'

const rounds = Number(process.argv[2] ?? 5)
const seconds = Number(process.argv[3] ?? 10)
const namespace = process.env.ZELMO_TESTNET_HOSTS
if (!namespace) throw new Error('run this through bench/vnc-viewer/run (inside the test network)')

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
// Records the time of each shortcut click, and on every animation frame the canvas's pixel (10, 10) when it changed.
const probe = `
  window.__clicks = []
  window.__pixels = []
  window.__statuses = []
  new MutationObserver(() => {
    const text = document.querySelector('.vnc-status')?.textContent.trim()
    if (text && window.__statuses.at(-1)?.text !== text) window.__statuses.push({ at: performance.now(), text })
  }).observe(document, { subtree: true, childList: true, characterData: true })
  document.addEventListener('click', (e) => {
    if (e.target.closest && e.target.closest('.vnc-shortcut-button')) window.__clicks.push(performance.now())
  }, true)
  const sample = () => {
    const canvas = document.querySelector('.vnc-screen canvas')
    if (canvas && canvas.width > 0) {
      const p = canvas.getContext('2d').getImageData(10, 10, 1, 1).data
      const colour = p[0] + ',' + p[1] + ',' + p[2]
      if (window.__pixels.at(-1)?.colour !== colour) window.__pixels.push({ at: performance.now(), colour })
    }
    requestAnimationFrame(sample)
  }
  requestAnimationFrame(sample)
`

// Sets the root window's background to a new solid colour and clears it, 20 times a second, on a fixed schedule.
const painterScript = `
import ctypes, sys, time
x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(sys.argv[1].encode())
root = x.XDefaultRootWindow(d)
step, start = 0, time.monotonic()
while True:
    step += 1
    x.XSetWindowBackground(d, root, ((40 + (step % 20) * 10) << 16) | 0x3060)
    x.XClearWindow(d, root)
    x.XSync(d, 0)
    print(step, flush=True)
    time.sleep(max(0, start + step * 0.05 - time.monotonic()))
`

const median = (list: number[]) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)] ?? NaN

async function main() {
  const vnc = await startVncServer({ namespace, address: '192.168.250.11', port: 5900, geometry: '1280x800' })
  const desktop = desktopColour.join(',')
  try {
    await withSignedInPage({ route: '/tools/vnc', ready: '.vnc-title', probe }, async ({ page }) => {
      const firstPixels: number[] = []
      const phases: number[] = []
      for (let round = 0; round < rounds; round++) {
        await page.evaluate('window.__pixels = []; window.__clicks = []; window.__statuses = []')
        await page.getByRole('button', { name: /HMI CS1/ }).click()
        await page.evaluate(until(`window.__pixels.some((p) => p.colour === ${JSON.stringify(desktop)})`))
        const ms = (await page.evaluate(
          `window.__pixels.find((p) => p.colour === ${JSON.stringify(desktop)}).at - window.__clicks[0]`,
        )) as number
        firstPixels.push(ms)
        const connected = (await page.evaluate(
          "(window.__statuses.find((s) => s.text === 'Tilkoblet')?.at ?? NaN) - window.__clicks[0]",
        )) as number
        phases.push(connected)
        if (round < rounds - 1) {
          await page.getByRole('button', { name: 'Koble fra' }).click()
          await page.evaluate(until("document.querySelector('.vnc-status').textContent.trim() === 'Ikke tilkoblet'"))
        }
      }

      // Repaint the whole remote screen 20 times a second, each time in a new colour: one X client that stays
      // connected (libX11 through ctypes), printing a line per repaint.
      const painter = spawn('python3', ['-c', painterScript, vnc.display], { stdio: ['ignore', 'pipe', 'inherit'] })
      let repaints = 0
      painter.stdout!.on('data', (d: Buffer) => (repaints += d.toString().split('\n').length - 1))
      await page.waitForTimeout(2000)
      await page.evaluate('window.__pixels = []')
      const repaintsBefore = repaints
      await page.waitForTimeout(seconds * 1000)
      const changes = ((await page.evaluate('window.__pixels.length')) as number) / seconds
      const issued = (repaints - repaintsBefore) / seconds
      painter.kill()

      const fmt = (n: number) => n.toFixed(0).padStart(6)
      console.log(`click to first pixels (ms), ${rounds} rounds: ${firstPixels.map(fmt).join(' ')}`)
      console.log(`  of which click to "Tilkoblet" (ms): ${phases.map(fmt).join(' ')}`)
      console.log(`  median ${median(firstPixels).toFixed(0)} ms, max ${Math.max(...firstPixels).toFixed(0)} ms`)
      console.log(`  goal < 1500 ms: ${Math.max(...firstPixels) < 1500 ? 'met' : 'NOT met'}`)
      console.log(`remote repaints ${issued.toFixed(1)}/s; canvas updates seen ${changes.toFixed(1)}/s over ${seconds} s`)
      console.log(`  goal ≥ 15/s: ${changes >= 15 ? 'met' : 'NOT met'}`)
    })
  } finally {
    await vnc.stop()
  }
}

await main()
