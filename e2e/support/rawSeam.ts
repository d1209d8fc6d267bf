// The program's seam spoken over a bare TCP socket, for a client that behaves as no browser does: one that stops
// reading its replies. WebSocket framing is written by hand (text frames, masked with a zero key, so the payload goes
// as it is); the program's replies are unmasked text in the stream.
import { connect, type Socket } from 'node:net'

export interface RawSeam {
  socket: Socket
  /** Sends one text message. */
  send(text: string): void
  /** Sends a ping; a connection the program has cut off then fails, even while nothing is read. */
  ping(): void
  /** Waits until the bytes read so far contain `text`, then stops reading for good. */
  readUntilThenStop(text: string): Promise<void>
  /** True once the connection has ended. */
  closed(): boolean
}

function frame(opcode: number, payload: Buffer): Buffer {
  const length = payload.length
  let head: Buffer
  if (length < 126) head = Buffer.from([0x80 | opcode, 0x80 | length])
  else if (length < 65_536) head = Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff])
  else {
    head = Buffer.alloc(10)
    head[0] = 0x80 | opcode
    head[1] = 0x80 | 127
    head.writeBigUInt64BE(BigInt(length), 2)
  }
  return Buffer.concat([head, Buffer.alloc(4), payload])
}

/** Opens the seam of the program on `port` and proves the launch key. */
export function openRawSeam(port: number, key: string): Promise<RawSeam> {
  return new Promise((resolve, reject) => {
    let received = ''
    let ended = false
    const socket = connect(port, '127.0.0.1')
    socket.on('error', () => undefined) // a cut-off connection is what some tests wait for
    socket.on('close', () => (ended = true))
    const onData = (data: Buffer) => (received += data.toString('latin1'))
    socket.on('data', onData)
    const seam: RawSeam = {
      socket,
      send: (text) => void socket.write(frame(0x1, Buffer.from(text))),
      ping: () => void socket.write(frame(0x9, Buffer.alloc(0))),
      readUntilThenStop: (text) =>
        new Promise((done, fail) => {
          const check = () => {
            if (!received.includes(text)) return
            socket.off('data', check)
            socket.off('data', onData)
            socket.pause()
            done()
          }
          socket.on('data', check)
          socket.once('close', () => fail(new Error(`the seam closed before "${text}"`)))
          check()
        }),
      closed: () => ended,
    }
    socket.once('connect', () => {
      socket.write(
        `GET /__zelmo/seam HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nOrigin: http://127.0.0.1:${port}\r\n` +
          'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n' +
          'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n',
      )
    })
    const upgraded = () => {
      if (!received.includes('\r\n\r\n')) return
      socket.off('data', upgraded)
      if (!received.startsWith('HTTP/1.1 101')) return reject(new Error(`no upgrade: ${received.slice(0, 80)}`))
      received = received.slice(received.indexOf('\r\n\r\n') + 4)
      seam.send(JSON.stringify({ key }))
      resolve(seam)
    }
    socket.on('data', upgraded)
    socket.once('close', () => reject(new Error('the seam closed before the upgrade')))
  })
}
