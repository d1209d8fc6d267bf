// The outside guard's own test: a page that asks for hosts outside loopback (a plain request, a WebSocket to the
// automation subnet, a picture over https) gets every request refused, and the guard fails the test. The first test
// is marked as failing; the second checks that it failed through the guard alone, naming each request. Last, a tunnel
// the browser resets after its refusal must not end the run.
import { expect, onTestFinished, test } from 'vitest'
import { connect } from 'node:net'
import { leavesLoopback, startOutsideProxy } from '../support/outsideGuard'
import { useProgramAndBrowser } from '../support/suite'

const suite = useProgramAndBrowser()
let failures: string[] | undefined

test.fails('a page that asks for hosts outside loopback fails through the guard', async () => {
  onTestFinished(({ task }) => {
    failures = task.result?.errors?.map((error) => String(error.message))
  })
  // The page's own content policy would refuse these before they leave the browser: the guard is what is tested.
  const context = await suite.browser.newContext({ bypassCSP: true })
  const page = await context.newPage()
  await page.goto(suite.program.startUrl)
  const outcomes = await page.evaluate(async () => {
    const settle = (start: (done: (outcome: string) => void) => void) => new Promise<string>(start)
    return {
      fetch: await fetch('http://outside.invalid/').then(
        () => 'answered',
        () => 'refused',
      ),
      socket: await settle((done) => {
        const ws = new WebSocket('ws://192.168.250.10:5900/')
        ws.onopen = () => done('open')
        ws.onerror = () => done('refused')
      }),
      picture: await settle((done) => {
        const img = new Image()
        img.onload = () => done('loaded')
        img.onerror = () => done('refused')
        img.src = 'https://outside.invalid/logo.png'
      }),
    }
  })
  expect(outcomes).toEqual({ fetch: 'refused', socket: 'refused', picture: 'refused' })
  await context.close()
})

test('the guard failed that test, naming every request, and nothing else did', () => {
  expect(failures).toHaveLength(1)
  const lines = failures![0].split('\n')
  expect(lines[0]).toBe(
    'the browser asked for hosts outside loopback during the test "a page that asks for hosts outside loopback ' +
      'fails through the guard" (refused by the guard):',
  )
  expect(new Set(lines.slice(1).map((line) => line.trim()))).toEqual(
    new Set([
      'GET http://outside.invalid/',
      'WebSocket ws://192.168.250.10:5900/',
      'GET https://outside.invalid/logo.png',
    ]),
  )
})

test.each([
  ['http://127.0.0.1:17800/', false],
  ['ws://127.45.0.9:5900/', false],
  ['http://localhost:18500/api', false],
  ['http://[::1]:8080/', false],
  ['data:text/plain,x', false],
  ['blob:http://127.0.0.1:17800/0b6f', false],
  ['http://192.168.250.10:44818/', true],
  ['https://127.0.0.1.outside.invalid/', true],
  ['http://[::ffff:7f00:1]/', true],
  ['wss://tiles.outside.invalid/1/2/3.png', true],
])('%s leaves loopback: %s', (url, leaves) => {
  expect(leavesLoopback(url)).toBe(leaves)
})

test('a tunnel the browser resets after its refusal leaves the run going', async () => {
  const proxy = await startOutsideProxy()
  const uncaught: unknown[] = []
  const note = (error: unknown) => uncaught.push(error)
  process.on('uncaughtException', note)
  try {
    // As the browser does: the tunnel's first bytes follow the request at once, and a refused tunnel is reset.
    const answer = await new Promise<string>((resolve, reject) => {
      const socket = connect(proxy.port, '127.0.0.1', () => {
        socket.write('CONNECT tiles.outside.invalid:443 HTTP/1.1\r\nHost: tiles.outside.invalid:443\r\n\r\n')
        socket.write('\x16\x03\x01'.repeat(300))
      })
      socket.on('error', reject)
      socket.once('data', (data) => {
        socket.resetAndDestroy()
        resolve(String(data).split('\r\n')[0]!)
      })
    })
    expect(answer).toBe('HTTP/1.1 403 Forbidden')
    await new Promise((resolve) => setTimeout(resolve, 500))
    expect(uncaught).toEqual([])
  } finally {
    process.off('uncaughtException', note)
    await proxy.close()
  }
})
