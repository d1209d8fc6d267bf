import { describe, expect, it } from 'vitest'
import { plcVariableNamePattern } from '@/lib/plcVariableName'

describe('plcVariableNamePattern', () => {
  it.each([
    ['A', true],
    ['_x', true],
    ['Motor_1.Speed', true],
    ['Arr[0]', true],
    ['Arr[1,2][3]', true],
    ['Recipe[2].Steps[10,0].Time', true],
    ['a.b.c', true],
    ['', false],
    ['1abc', false],
    ['a..b', false],
    ['.a', false],
    ['a.', false],
    ['a b', false],
    [' a', false],
    ['a[]', false],
    ['a[1,]', false],
    ['a[,1]', false],
    ['a[-1]', false],
    ['a[1 ]', false],
    ['a[1]b', false],
    ['[1]', false],
    ['Bjørn', false],
    ['a[٣]', false],
    ['a-b', false],
  ])('%j: %s', (name, valid) => {
    expect(plcVariableNamePattern.test(name)).toBe(valid)
  })
})
