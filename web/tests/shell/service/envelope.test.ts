import { describe, expect, it } from 'vitest'
import { readErrorMessage, unwrapEnvelope } from '@/shell/service/envelope'

const FALLBACK = 'Kunne ikke hente data.'

describe('reply envelope', () => {
  it.each([
    ['success with data', { success: true, data: { id: 3 } }, { value: { id: 3 } }],
    ['success with data null', { success: true, data: null }, { value: null }],
    ['success with extra fields', { success: true, data: 1, isAdmin: true }, { value: 1 }],
    [
      'success false with a message',
      { success: false, message: 'Ingen tilgang.', data: {} },
      { error: 'Ingen tilgang.' },
    ],
    ['success false without a message', { success: false }, { error: FALLBACK }],
    ['success false with an empty message', { success: false, message: '' }, { error: FALLBACK }],
    ['success false with blanks only', { success: false, message: '   ' }, { error: FALLBACK }],
    ['success false with a message that is no text', { success: false, message: 42 }, { error: FALLBACK }],
    ['data missing', { success: true, message: 'Lagret' }, { error: 'Lagret' }],
    ['data missing, no message', { success: true }, { error: FALLBACK }],
    ['success as text "true"', { success: 'true', data: 1 }, { error: FALLBACK }],
    ['a bare list', [1, 2], { error: FALLBACK }],
    ['null body', null, { error: FALLBACK }],
  ])('%s', (_label, body, expected) => {
    if ('value' in expected) expect(unwrapEnvelope(body, FALLBACK)).toEqual(expected.value)
    else expect(() => unwrapEnvelope(body, FALLBACK)).toThrow(new Error(expected.error))
  })

  it('an operation without a result accepts success without data', () => {
    expect(unwrapEnvelope({ success: true }, FALLBACK, { requireData: false })).toBeUndefined()
    expect(() => unwrapEnvelope({ success: false }, FALLBACK, { requireData: false })).toThrow(FALLBACK)
  })
})

describe('readErrorMessage', () => {
  it.each([
    ['a JSON message, kept untrimmed', '{"message":"  Ugyldig skip-id. "}', '  Ugyldig skip-id. '],
    ['blanks only', '{"message":"   "}', FALLBACK],
    ['an HTML body', '<html>500</html>', FALLBACK],
    ['an empty body', '', FALLBACK],
    ['a message that is no text', '{"message":["a"]}', FALLBACK],
    ['a JSON list', '[{"message":"x"}]', FALLBACK],
  ])('%s', async (_label, body, expected) => {
    expect(await readErrorMessage(new Response(body, { status: 500 }), FALLBACK)).toBe(expected)
  })
})
