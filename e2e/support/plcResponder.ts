// A stand-in PLC for end-to-end tests: the host build's enip_responder (host/tools/enip_responder.cpp) started on
// a test host address of the test network, answering Read Tag from a table of variables.
import { spawn } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { buildDir } from './program'
import { scaled } from './testTime'

export const enipResponderPath = path.join(buildDir, 'enip_responder')

/** One variable of the table: a value, values that follow each other per read, or a CIP error status. */
export type PlcVariable =
  | { type: string; value: unknown; delayMs?: number }
  | { type: string; values: unknown[]; delayMs?: number }
  | { status: number; additionalStatus?: number[]; delayMs?: number }

export interface PlcTable {
  delayMs?: number
  variables: Record<string, PlcVariable>
}

export interface PlcResponder {
  /** The names read so far, in order. */
  reads(): string[]
  stop(): Promise<void>
}

/**
 * Starts a responder on `address`:44818 in the test network's host namespace (one of its live test hosts, so
 * 192.168.250.10, 192.168.250.11 or 192.168.251.10). Test files run side by side in one network, so two files
 * never take the same address.
 */
export async function startPlcResponder(table: PlcTable, address = '192.168.250.10'): Promise<PlcResponder> {
  const hosts = process.env.ZELMO_TESTNET_HOSTS
  if (!hosts) throw new Error('a stand-in PLC runs only inside the test network (scripts/testnet run)')
  const folder = mkdtempSync(path.join(tmpdir(), 'zelmo-plc-'))
  const tableFile = path.join(folder, 'table.json')
  writeFileSync(tableFile, JSON.stringify(table))
  const child = spawn('ip', ['netns', 'exec', hosts, enipResponderPath, address, tableFile], {
    stdio: ['pipe', 'pipe', 'pipe'],
  })
  let output = ''
  const reads: string[] = []
  let pending = ''
  child.stdout!.on('data', (data) => {
    output += data.toString()
    pending += data.toString()
    const lines = pending.split('\n')
    pending = lines.pop()!
    for (const line of lines) if (line.startsWith('{')) reads.push((JSON.parse(line) as { read: string }).read)
  })
  child.stderr!.on('data', (data) => (output += data.toString()))
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()))
  try {
    await new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`the stand-in PLC did not start:\n${output}`)), scaled(10_000))
      child.stdout!.on('data', () => {
        if (output.includes('listening on ')) {
          clearTimeout(timer)
          resolve()
        }
      })
      child.once('exit', (code) => {
        clearTimeout(timer)
        reject(new Error(`the stand-in PLC ended with ${code}:\n${output}`))
      })
    })
  } catch (error) {
    rmSync(folder, { recursive: true, force: true })
    throw error
  }
  return {
    reads: () => [...reads],
    stop: async () => {
      if (child.exitCode === null) child.kill('SIGTERM')
      await exited
      rmSync(folder, { recursive: true, force: true })
    },
  }
}
