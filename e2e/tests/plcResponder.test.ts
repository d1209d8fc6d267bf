// The stand-in PLC on a test host of the test network, read through the program's own PLC command from a page in
// Chromium: values of the table's types, a value that changes per read, an error status, an unknown name and a
// reply that comes too late.
import { afterAll, beforeAll, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useProgramAndBrowser } from '../support/suite'
import { invokeFromPage } from '../support/seam'
import { startPlcResponder, type PlcResponder } from '../support/plcResponder'

const suite = useProgramAndBrowser()
// A test host no other file's stand-in PLC listens on (they may run at the same time).
const PLC_ADDRESS = '192.168.251.10'
let plc: PlcResponder
let page: Page

beforeAll(async () => {
  plc = await startPlcResponder(
    {
      variables: {
        'Motor.Speed': { type: 'REAL', value: 12.5 },
        Counter: { type: 'DINT', values: [-1, 2, 70000] },
        'Pumpe[2].Navn': { type: 'STRING', value: 'Pumpe ø' },
        Flag: { type: 'BOOL', value: true },
        Total: { type: 'ULINT', value: 4294967296 },
        Locked: { status: 0x0f, additionalStatus: [0x01, 0x00] },
        Slow: { type: 'INT', value: 7, delayMs: 1500 },
      },
    },
    PLC_ADDRESS,
  )
  page = await suite.browser.newPage()
  await page.goto(suite.program.startUrl)
})

afterAll(async () => {
  await plc?.stop()
})

type Read = { name: string; dataType: string | null; value: string | null; error: string | null }
async function read(names: string[], timeoutMs = 3000): Promise<Read[]> {
  const answer = await invokeFromPage(page, 'read_omron_variables', { ip: PLC_ADDRESS, names, timeoutMs })
  if (!answer.ok) throw new Error(answer.error)
  return (answer.value as Read[]).map(({ name, dataType, value, error }) => ({ name, dataType, value, error }))
}

test('reads the table through the PLC command: each type, a changing value, an error status, an unknown name', async () => {
  const names = ['Motor.Speed', 'Counter', 'Pumpe[2].Navn', 'Flag', 'Total', 'Locked', 'Missing']
  const first = await read(names)
  expect(first.slice(0, 5)).toEqual([
    { name: 'Motor.Speed', dataType: 'REAL', value: '12.5', error: null },
    { name: 'Counter', dataType: 'DINT', value: '-1', error: null },
    { name: 'Pumpe[2].Navn', dataType: 'STRING', value: 'Pumpe ø', error: null },
    { name: 'Flag', dataType: 'BOOL', value: 'TRUE', error: null },
    { name: 'Total', dataType: 'ULINT', value: '4294967296', error: null },
  ])
  expect(first[5]).toMatchObject({ name: 'Locked', value: null })
  expect(first[5].error).toContain('CIP 0x0F, tilleggsstatus [01, 00].')
  expect(first[6]).toMatchObject({ name: 'Missing', value: null })
  expect(first[6].error).toContain('CIP 0x05')
  expect((await read(['Counter'])).map((r) => r.value)).toEqual(['2'])
  expect((await read(['Counter', 'Counter'])).map((r) => r.value)).toEqual(['70000', '-1'])
  expect(plc.reads()).toEqual([...names, 'Counter', 'Counter', 'Counter'])
})

test('a delayed reply arrives within the timeout and fails past it', async () => {
  const started = Date.now()
  expect(await read(['Slow'], 3000)).toEqual([{ name: 'Slow', dataType: 'INT', value: '7', error: null }])
  expect(Date.now() - started).toBeGreaterThanOrEqual(1500)
  expect(await read(['Slow'], 1000)).toEqual([
    { name: 'Slow', dataType: null, value: null, error: 'PLC-en svarte ikke innen tidsfristen.' },
  ])
})
