// The viewer page with a fake host (bridge commands, bridge events, shell check) and a fake VNC client class.
import { createHash } from 'node:crypto'
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import type { VncBridgeError, VncBridgeInfo } from '@/host/vnc'
import { waitFor } from '../support/testTime'

const host = vi.hoisted(() => ({
  openVncBridge: vi.fn(),
  closeVncBridge: vi.fn(),
  hostCommandsAvailable: vi.fn(),
  bridgeErrorHandlers: new Set<(e: VncBridgeError) => void>(),
  clients: [] as FakeClientLike[],
}))
interface FakeClientLike extends EventTarget {
  url: string
  options: unknown
  disconnect: ReturnType<typeof vi.fn>
  sendCredentials: ReturnType<typeof vi.fn>
  approveServer: ReturnType<typeof vi.fn>
  viewOnly: boolean
  scaleViewport: boolean
}

vi.mock('@/host/vnc', () => ({ openVncBridge: host.openVncBridge, closeVncBridge: host.closeVncBridge }))
vi.mock('@/host/seam', () => ({ hostCommandsAvailable: host.hostCommandsAvailable }))
vi.mock('@/host/events', () => ({
  listenHostEvent: (_name: string, handler: (e: VncBridgeError) => void) => {
    host.bridgeErrorHandlers.add(handler)
    return () => host.bridgeErrorHandlers.delete(handler)
  },
}))
vi.mock('@/features/vnc/vncClient', () => {
  class FakeClient extends EventTarget {
    static cursors = { dot: { w: 3 } }
    showDotCursor = false
    scaleViewport = false
    resizeSession = true
    viewOnly = false
    qualityLevel = 0
    compressionLevel = 0
    disconnect = vi.fn()
    sendCredentials = vi.fn()
    approveServer = vi.fn()
    focus = vi.fn()
    constructor(
      _target: HTMLElement,
      public url: string,
      public options: unknown,
    ) {
      super()
      host.clients.push(this as unknown as FakeClientLike)
    }
  }
  return { loadVncClient: async () => FakeClient }
})

const { default: VncViewerView } = await import('@/features/vnc/VncViewerView.vue')
const { VNC_SHORTCUTS_KEY } = await import('@/features/vnc/shortcuts')

// jsdom has no modal dialogs.
HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
  this.setAttribute('open', '')
}
HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
  this.removeAttribute('open')
}

let wrapper: VueWrapper
let nextBridge = 0
const bridgeOf = (n: number): VncBridgeInfo => ({ id: `b${n}`, url: `ws://127.0.0.1:4000${n}/token${n}` })

/** Bridges the fake host has handed out and not had closed. */
function openBridges(): string[] {
  const closed = new Set(host.closeVncBridge.mock.calls.map(([id]) => id))
  return handedOut.filter((id) => !closed.has(id))
}
let handedOut: string[] = []

/** open_vnc_bridge calls that wait for the test to answer them. */
function deferOpens(): Array<() => void> {
  const answers: Array<() => void> = []
  host.openVncBridge.mockImplementation(
    () =>
      new Promise<VncBridgeInfo>((resolve) => {
        const bridge = bridgeOf(++nextBridge)
        answers.push(() => {
          handedOut.push(bridge.id)
          resolve(bridge)
        })
      }),
  )
  return answers
}

const status = () => wrapper.find('.vnc-status').text()
const errorLine = () => (wrapper.find('.vnc-error').exists() ? wrapper.find('.vnc-error').text() : '')
const lastClient = () => host.clients.at(-1)!
const emit = (client: EventTarget, type: string, detail: unknown = {}) =>
  client.dispatchEvent(new CustomEvent(type, { detail }))
const bridgeEvent = (e: VncBridgeError) => [...host.bridgeErrorHandlers].forEach((h) => h(e))

async function clickShortcut(name: string): Promise<void> {
  const button = wrapper.findAll('.vnc-shortcut-button').find((b) => b.find('.vnc-shortcut-name').text() === name)
  if (!button) throw new Error(`no shortcut ${name}`)
  await button.trigger('click')
  await flushPromises()
}

async function connectedClient(): Promise<FakeClientLike> {
  await clickShortcut('HMI Motorrom')
  await flushPromises()
  return lastClient()
}

const clickButton = async (text: string) => {
  await wrapper
    .findAll('button')
    .find((b) => b.text() === text)!
    .trigger('click')
  await flushPromises()
}

beforeEach(() => {
  vi.resetAllMocks()
  host.clients.length = 0
  host.bridgeErrorHandlers.clear()
  handedOut = []
  nextBridge = 0
  localStorage.clear()
  host.hostCommandsAvailable.mockResolvedValue(true)
  host.closeVncBridge.mockResolvedValue(null)
  host.openVncBridge.mockImplementation(async () => {
    const bridge = bridgeOf(++nextBridge)
    handedOut.push(bridge.id)
    return bridge
  })
  wrapper = mount(VncViewerView, { attachTo: document.body })
})
afterEach(() => {
  wrapper.unmount()
  vi.useRealTimers()
})

describe('connecting', () => {
  it('creates the client on the bridge with the page options and the dot cursor, and shows the desktop on connect', async () => {
    const client = await connectedClient()
    expect(host.openVncBridge).toHaveBeenCalledWith('192.168.250.3', 5900)
    expect(client.url).toBe(bridgeOf(1).url)
    expect(client.options).toEqual({ shared: true })
    expect(client).toMatchObject({
      showDotCursor: true,
      scaleViewport: true,
      resizeSession: false,
      viewOnly: false,
      qualityLevel: 6,
      compressionLevel: 2,
    })
    expect((client.constructor as unknown as { cursors: { dot: { w: number } } }).cursors.dot.w).toBe(21)
    expect(status()).toBe('Kobler til …')
    expect(wrapper.find('.vnc-empty-title').text()).toBe('Kobler til HMI …')
    expect(wrapper.find('.vnc-shortcut-button').attributes('disabled')).toBeDefined()
    emit(client, 'connect')
    await flushPromises()
    expect(status()).toBe('Tilkoblet')
    expect(wrapper.find('.vnc-screen').classes()).toContain('visible')
    expect(wrapper.find('.vnc-connection-target').text()).toBe('192.168.250.3:5900')
    expect(wrapper.find('.vnc-shortcut-button.selected').text()).toContain('HMI Motorrom')

    // Settings reach the running client.
    await wrapper.findAll('.vnc-check input')[0]!.setValue(true)
    await wrapper.findAll('.vnc-check input')[1]!.setValue(false)
    expect([client.viewOnly, client.scaleViewport]).toEqual([true, false])

    // A clean disconnect returns to idle and leaves the error text as it was.
    document.documentElement.requestFullscreen = undefined as never
    await clickButton('Fullskjerm')
    expect(errorLine()).toBe('Kunne ikke åpne fullskjerm.')
    emit(client, 'disconnect', { clean: true })
    await flushPromises()
    expect(status()).toBe('Ikke tilkoblet')
    expect(errorLine()).toBe('Kunne ikke åpne fullskjerm.')
    expect(openBridges()).toEqual([])
  })

  it.each([
    ['192.168.250.03', '5900', 'Skriv inn en gyldig IPv4-adresse og en port mellom 1 og 65535.', true],
    ['0.1.2.3', '5900', 'Skriv inn en gyldig IPv4-adresse og en port mellom 1 og 65535.', true],
    ['192.168.250.11', '', 'Skriv inn en gyldig IPv4-adresse og en port mellom 1 og 65535.', true],
    ['192.168.250.11', '5900', 'VNC-tilkobling er tilgjengelig i skrivebordsappen.', false],
  ])('manual %s:%s outside the shell says: %s', async (ip, port, message) => {
    host.hostCommandsAvailable.mockResolvedValue(false)
    await wrapper.find('#vnc-ip').setValue(ip)
    await wrapper.find('#vnc-port').setValue(port)
    await wrapper.find('.vnc-manual-form').trigger('submit')
    await flushPromises()
    expect(errorLine()).toBe(message)
    expect(status()).toBe('Ikke tilkoblet')
    expect(host.openVncBridge).not.toHaveBeenCalled()
  })

  it("shows the host's refusal unchanged", async () => {
    host.openVncBridge.mockRejectedValue('For mange aktive VNC-økter.')
    await clickShortcut('HMI Motorrom')
    expect([status(), errorLine()]).toEqual(['Tilkobling feilet', 'For mange aktive VNC-økter.'])
  })
})

describe('one session at a time', () => {
  it('"Koble fra" while the bridge is being opened is idle at once, and the late bridge is closed', async () => {
    const answers = deferOpens()
    await clickShortcut('HMI Motorrom')
    expect(status()).toBe('Kobler til …')
    await clickButton('Koble fra')
    expect(status()).toBe('Ikke tilkoblet')
    answers[0]!()
    await flushPromises()
    expect(host.closeVncBridge).toHaveBeenCalledWith('b1')
    expect(openBridges()).toEqual([])
    expect(host.clients).toHaveLength(0)
  })

  it('after three quick attempts only the last bridge stays open, whatever order the host answers in', async () => {
    const answers = deferOpens()
    for (const name of ['HMI Motorrom', 'HMI CS1', 'HMI CS2']) {
      if (name !== 'HMI Motorrom') await clickButton('Koble fra')
      await clickShortcut(name)
    }
    answers[2]!()
    answers[0]!()
    answers[1]!()
    await flushPromises()
    expect(handedOut.sort()).toEqual(['b1', 'b2', 'b3'])
    expect(openBridges()).toEqual(['b3'])
    expect(host.clients.map((c) => c.url)).toEqual([bridgeOf(3).url])
  })

  it("keeps only its own bridge's events, and shows only the first report of a failure", async () => {
    const client = await connectedClient()
    bridgeEvent({ id: 'someone-else', message: 'Ikke min.' })
    await flushPromises()
    expect(status()).toBe('Kobler til …')
    bridgeEvent({ id: 'b1', message: 'HMI-en lukket forbindelsen.' })
    emit(client, 'disconnect', { clean: false })
    await flushPromises()
    expect([status(), errorLine()]).toEqual(['Tilkobling feilet', 'HMI-en lukket forbindelsen.'])
    expect(client.disconnect).toHaveBeenCalled()
    expect(openBridges()).toEqual([])
  })

  it('closes the bridge when the page goes away', async () => {
    await connectedClient()
    wrapper.unmount()
    await flushPromises()
    expect(openBridges()).toEqual([])
    wrapper = mount(VncViewerView)
  })
})

describe('login and identity', () => {
  it('names a manual connection’s login by its address, a shortcut’s by its name', async () => {
    await wrapper.find('#vnc-ip').setValue('192.168.250.3')
    await wrapper.find('#vnc-port').setValue('5901')
    await wrapper.find('.vnc-manual-form').trigger('submit')
    await flushPromises()
    emit(lastClient(), 'credentialsrequired', { types: ['password'] })
    await flushPromises()
    expect(wrapper.find('.vnc-login-title').text()).toBe('Logg inn på 192.168.250.3:5901')
    expect(wrapper.find('.vnc-login-target').exists()).toBe(false)
  })

  it('asks only for the requested fields, sends them and empties the password', async () => {
    const client = await connectedClient()
    emit(client, 'credentialsrequired', { types: ['username', 'password'] })
    await flushPromises()
    expect(status()).toBe('Venter på innlogging')
    expect(wrapper.findAll('.vnc-login .vnc-label').map((l) => l.text())).toEqual(['Brukernavn', 'VNC-passord'])
    expect(wrapper.find('.vnc-login-title').text()).toBe('Logg inn på HMI Motorrom')
    expect(document.activeElement?.id).toBe('vnc-password')
    await wrapper.find('#vnc-username').setValue('drift')
    await wrapper.find('#vnc-password').setValue('hemmelig')
    await wrapper.find('.vnc-login').trigger('submit')
    expect(client.sendCredentials).toHaveBeenCalledWith({ username: 'drift', password: 'hemmelig' })
    expect(status()).toBe('Kobler til …')
    emit(client, 'credentialsrequired', { types: ['password'] })
    await flushPromises()
    expect(wrapper.findAll('.vnc-login .vnc-label').map((l) => l.text())).toEqual(['VNC-passord'])
    expect((wrapper.find('#vnc-password').element as HTMLInputElement).value).toBe('')
    emit(client, 'securityfailure', { reason: 'Authentication failure' })
    await flushPromises()
    expect(errorLine()).toBe('VNC-innlogging feilet: Authentication failure')
  })

  it('shows the SHA-256 fingerprint of the server key, and Escape in the dialog tears down', async () => {
    const client = await connectedClient()
    const key = new Uint8Array([1, 2, 3, 250])
    emit(client, 'serververification', { type: 'RSA', publickey: key })
    await waitFor(() => expect(wrapper.find('.vnc-identity').attributes('open')).toBeDefined())
    const expected = createHash('sha256').update(key).digest('hex').match(/../g)!.join(':')
    expect(wrapper.find('.vnc-fingerprint').text()).toBe(expected)
    expect(expected).toMatch(/^([0-9a-f]{2}:){31}[0-9a-f]{2}$/)
    await wrapper.find('.vnc-identity').trigger('cancel')
    await flushPromises()
    expect(status()).toBe('Ikke tilkoblet')
    expect(wrapper.find('.vnc-identity').attributes('open')).toBeUndefined()
    expect(openBridges()).toEqual([])
  })

  it.each([
    [
      'after creating the client',
      async () => {},
      'HMI-en fullførte ikke VNC-tilkoblingen. Kontroller adressen og at VNC er aktivert.',
    ],
    [
      'after sending the password',
      async (client: FakeClientLike) => {
        emit(client, 'credentialsrequired', { types: ['password'] })
        await flushPromises()
        // No limit while the user types.
        await vi.advanceTimersByTimeAsync(60_000)
        expect(status()).toBe('Venter på innlogging')
        await wrapper.find('.vnc-login').trigger('submit')
      },
      'HMI-en svarte ikke på innloggingen.',
    ],
    [
      'after approving the identity',
      async (client: FakeClientLike) => {
        emit(client, 'serververification', { publickey: new Uint8Array([7]) })
        await waitFor(() => expect(wrapper.find('.vnc-identity').attributes('open')).toBeDefined())
        await vi.advanceTimersByTimeAsync(60_000)
        await clickButton('Bekreft identitet')
        expect(client.approveServer).toHaveBeenCalled()
      },
      'HMI-en fullførte ikke tilkoblingen.',
    ],
  ])('gives up 20 s %s', async (_case, step, message) => {
    vi.useFakeTimers()
    const client = await connectedClient()
    await step(client)
    await vi.advanceTimersByTimeAsync(19_900)
    expect(status()).not.toBe('Tilkobling feilet')
    await vi.advanceTimersByTimeAsync(200)
    expect([status(), errorLine()]).toEqual(['Tilkobling feilet', message])
    expect(openBridges()).toEqual([])
  })
})

describe('saved shortcuts', () => {
  it('saves the manual address under a new profile, removes it, and keeps list and form when storage refuses', async () => {
    await wrapper.find('#vnc-ip').setValue('10.0.0.5')
    await wrapper.find('#vnc-port').setValue('5901')
    await clickButton('+ Lagre som hurtigvalg')
    await wrapper.find('#vnc-save-profile').setValue('Verksted')
    await wrapper.find('#vnc-save-name').setValue('Testpanel')
    await wrapper.find('.vnc-save-form').trigger('submit')
    await flushPromises()
    expect((wrapper.find('#vnc-profile').element as HTMLSelectElement).value).toBe('Verksted')
    expect(wrapper.find('.vnc-save-form').exists()).toBe(false)
    expect(wrapper.find('.vnc-shortcut-address').text()).toBe('10.0.0.5:5901')
    const stored = JSON.parse(localStorage.getItem(VNC_SHORTCUTS_KEY)!)
    expect(stored).toEqual([
      {
        id: expect.stringMatching(/^custom:[0-9a-f-]{36}$/),
        profile: 'Verksted',
        name: 'Testpanel',
        ip: '10.0.0.5',
        port: 5901,
        custom: true,
      },
    ])

    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError')
    })
    try {
      await clickButton('+ Lagre som hurtigvalg')
      await wrapper.find('#vnc-save-name').setValue('Nummer to')
      await wrapper.find('.vnc-save-form').trigger('submit')
      await flushPromises()
      expect(wrapper.find('.vnc-manual .vnc-alert').text()).toBe('Kunne ikke lagre hurtigvalgene på denne PC-en.')
      expect(wrapper.find('.vnc-save-form').exists()).toBe(true)
      expect(wrapper.findAll('.vnc-shortcut')).toHaveLength(1)
      await wrapper.find('[aria-label="Fjern hurtigvalget Testpanel"]').trigger('click')
      expect(wrapper.findAll('.vnc-shortcut')).toHaveLength(1)
    } finally {
      setItem.mockRestore()
    }
    await wrapper.find('[aria-label="Fjern hurtigvalget Testpanel"]').trigger('click')
    expect(wrapper.find('.vnc-empty-list').text()).toBe('Ingen hurtigvalg funnet.')
    expect(JSON.parse(localStorage.getItem(VNC_SHORTCUTS_KEY)!)).toEqual([])
  })

  it('refuses an incomplete save form', async () => {
    await clickButton('+ Lagre som hurtigvalg')
    await wrapper.find('#vnc-save-name').setValue('   ')
    await wrapper.find('.vnc-save-form').trigger('submit')
    expect(wrapper.find('.vnc-manual .vnc-alert').text()).toBe('Fyll inn profil, navn, gyldig IP-adresse og port.')
  })
})
