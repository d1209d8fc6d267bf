import { afterEach, describe, expect, it, vi } from 'vitest'
import { readAnswerStream, type AiStreamEvent } from '@/features/assistant/aiClient'
import { line, splitBytes, streamOf, type Chunk } from './streams'

afterEach(() => vi.restoreAllMocks())

/** Reads a stream the way the chat does: an error event fails the handler. */
async function read(chunks: Chunk[]) {
  const events: AiStreamEvent[] = []
  const warnings: unknown[][] = []
  vi.spyOn(console, 'warn').mockImplementation((...args) => void warnings.push(args))
  let failure: string | null = null
  try {
    await readAnswerStream(streamOf(chunks), async (event) => {
      await Promise.resolve()
      if (event.type === 'error') throw new Error(String(event.message))
      events.push(event)
    })
  } catch (error) {
    failure = (error as Error).message
  }
  return { events, warnings, failure }
}

const delta = (text: string) => ({ type: 'delta', delta: text })
const ø = line(delta('søk på ø'))
const emoji = line(delta('a😀b'))
const emojiAt = new TextEncoder().encode(emoji).indexOf(0xf0)

describe('readAnswerStream', () => {
  it.each<[string, Chunk[], unknown[], string | null, number]>([
    ['a line across three chunks', ['{"type":"del', 'ta","del', 'ta":"hei"}\n'], [delta('hei')], null, 0],
    ['"ø" split between its two bytes', splitBytes(ø, ø.indexOf('ø') + 1), [delta('søk på ø')], null, 0],
    ['a 4-byte character cut twice', splitBytes(emoji, emojiAt + 1, emojiAt + 3), [delta('a😀b')], null, 0],
    ['several events in one chunk', [line(delta('a')) + line(delta('b'))], [delta('a'), delta('b')], null, 0],
    [
      'CR LF line ends, blank lines and lines of blanks',
      ['{"type":"start","conversation_id":5}\r\n\r\n   \n\t\n', line(delta('x')).replace('\n', '\r\n')],
      [{ type: 'start', conversation_id: 5 }, delta('x')],
      null,
      0,
    ],
    ['a garbage line is skipped and reading goes on', ['ikke json\n', line(delta('y'))], [delta('y')], null, 1],
    [
      'a last line without "\\n"',
      [line(delta('a')), '{"type":"delta","delta":"z"}  '],
      [delta('a'), delta('z')],
      null,
      0,
    ],
    ['an unreadable last line is dropped', [line(delta('a')), '{"type":"del'], [delta('a')], null, 1],
    [
      'an error event as the last line fails',
      [line(delta('a')), '{"type":"error","message":"Stopp"}'],
      [delta('a')],
      'Stopp',
      0,
    ],
    [
      'an error event stops the reading',
      [line(delta('a')) + line({ type: 'error', message: 'Brudd' }) + line(delta('aldri'))],
      [delta('a')],
      'Brudd',
      0,
    ],
    [
      'events after done are handed on',
      [line({ type: 'done', conversation_id: 1 }) + line(delta('etter'))],
      [{ type: 'done', conversation_id: 1 }, delta('etter')],
      null,
      0,
    ],
    ['an empty stream', [], [], null, 0],
  ])('%s', async (_name, chunks, expected, failure, warnings) => {
    const result = await read(chunks)
    expect(result.events).toEqual(expected)
    expect(result.failure).toBe(failure)
    expect(result.warnings).toHaveLength(warnings)
  })

  it('logs a skipped line with the line itself, the last one with the parse error', async () => {
    const { warnings } = await read(['  feil linje \n', '{"x":'])
    expect(warnings[0]).toEqual(['Kunne ikke lese AI stream-event:', 'feil linje'])
    expect(warnings[1][0]).toBe('Kunne ikke lese siste AI stream-event:')
    expect(warnings[1][1]).toBeInstanceOf(SyntaxError)
  })

  it('waits for each event before reading the next', async () => {
    const order: string[] = []
    await readAnswerStream(streamOf([line(delta('1')) + line(delta('2'))]), async (event) => {
      order.push(`start ${(event as { delta: string }).delta}`)
      await new Promise((resolve) => setTimeout(resolve, 5))
      order.push(`end ${(event as { delta: string }).delta}`)
    })
    expect(order).toEqual(['start 1', 'end 1', 'start 2', 'end 2'])
  })
})
