import { describe, expect, it } from 'vitest'
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'

describe('plain search', () => {
  const ticket = ['T-1042', 'Starter ikke', '', 'MS Bodø', 'Ola Nordmann', 4711, null, undefined, { x: 1 }]
  it.each([
    ['', true],
    ['   ', true],
    ['  STARTER IKKE ', true],
    ['bodø', true],
    ['BODØ', true],
    ['bodo', false],
    ['o', true],
    ['ø', true],
    ['ikke  ms', true],
    ['ikke ms', false],
    ['ms bodø ola', true],
    ['4711', true],
    ['null', false],
    ['object', false],
  ])('%j', (text, found) => {
    expect(matchesPlainSearch(plainSearchQuery(text), ticket)).toBe(found)
  })

  it.each([
    ['o does not find ø', 'o', ['Bjørn Sæter'], false],
    ['aa does not find å', 'aa', ['Ålesund'], false],
    ['æ does not find a or e', 'æ', ['Vaerøy'], false],
    ['one substring, not words', 'nordmann ola', ['Ola Nordmann'], false],
    ['across the blank between two values', 'ola nord', ['Ola', 'Nordmann'], true],
    ['nb lower-casing of Ø and Å', 'ØÅ', ['bløåt'], true],
  ])('%s', (_label, text, values, found) => {
    expect(matchesPlainSearch(plainSearchQuery(text), values)).toBe(found)
  })
})
