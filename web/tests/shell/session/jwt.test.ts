import { describe, expect, it } from 'vitest'
import { decodeJwtClaims, decodeJwtPayload } from '@/shell/session/jwt'
import { isAdminSession } from '@/shell/session/authStore'
import { b64url, tokenWith } from './tokens'

// {"name":"<invalid byte>"}: a payload whose text holds invalid UTF-8.
const invalidUtf8 = new Uint8Array([...new TextEncoder().encode('{"name":"a'), 0xff, ...new TextEncoder().encode('"}')])
const withBom = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('{"sub":"7"}')])

describe('token decoders', () => {
  it.each([
    ['an object payload', tokenWith({ sub: 'u1', exp: 5 }), { sub: 'u1', exp: 5 }, { sub: 'u1', exp: 5 }],
    ['null', null, null, null],
    ['an empty token', '', null, null],
    ['two parts', tokenWith({ admin: true }, 2), null, { admin: true }],
    ['four parts', tokenWith({ a: 1 }) + '.x', null, { a: 1 }],
    ['one part only', 'abc', null, null],
    ['an empty middle part', 'a..c', null, null],
    ['a list payload', tokenWith([1, 2]), null, [1, 2]],
    ['a number payload', tokenWith(42), null, 42],
    ['invalid UTF-8 in a text', tokenWith(invalidUtf8), { name: 'a\uFFFD' }, null],
    ['a byte-order mark', tokenWith(withBom), { sub: '7' }, { sub: '7' }],
    ['a character outside base64url', 'a.' + b64url('{"a":1}') + '*.c', null, null],
    ['one character over after groups of four', 'a.' + b64url('{"a":1}') + 'A.c', null, null],
    ['explicit padding', 'a.' + Buffer.from('{"a":1}').toString('base64') + '.c', { a: 1 }, { a: 1 }],
    ['not JSON', 'a.' + b64url('not json') + '.c', null, null],
    ['JSON null', tokenWith(null), null, null],
  ])('%s', (_label, token, strict, lenient) => {
    expect(decodeJwtPayload(token)).toEqual(strict)
    expect(decodeJwtClaims(token)).toEqual(lenient)
  })

  it('reads base64url characters - and _ as + and /', () => {
    // "?>" encodes to "Pz4" and "??" to "Pz8"; pick a payload that needs both - and _.
    const payload = { s: '\u00ff\u00fe>?' }
    const token = tokenWith(payload)
    expect(token.split('.')[1]).toMatch(/[-_]/)
    expect(decodeJwtPayload(token)).toEqual(payload)
  })
})

describe('isAdminSession', () => {
  it.each([
    [{ is_admin: true }, true],
    [{ is_admin: 1 }, true],
    [{ is_admin: '1' }, true],
    [{ is_admin: 'true' }, true],
    [{ is_admin: 2 }, false],
    [{ is_admin: 'True' }, false],
    [{ is_admin: false, isAdmin: true }, true],
    [{ admin: 'true' }, true],
    [{ role: 'Admin' }, true],
    [{ role: ' admin' }, false],
    [{ roles: ['user', 'ADMIN'] }, true],
    [{ roles: 'admin' }, true],
    [{ roles: [['admin']] }, false],
    [{ role: { name: 'admin' } }, false],
    [{ sub: 'u1' }, false],
    [[{ is_admin: true }], false],
  ])('%j gives %s', (claims, expected) => {
    expect(isAdminSession({ token: tokenWith(claims) })).toBe(expected)
  })

  it('reads a two-part token and refuses invalid UTF-8 and no token', () => {
    expect(isAdminSession({ token: tokenWith({ is_admin: true }, 2) })).toBe(true)
    const bad = new Uint8Array([...new TextEncoder().encode('{"is_admin":true,"n":"'), 0xc3, 0x28, 0x22, 0x7d])
    expect(isAdminSession({ token: tokenWith(bad) })).toBe(false)
    expect(isAdminSession({ token: null })).toBe(false)
  })
})
