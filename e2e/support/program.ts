// Starts the built program (or a variant of it) in serve mode on a port the system chooses and hands back its start URL;
// refuses outside the test network.
import { spawn, type ChildProcess } from 'node:child_process'
import { fileURLToPath } from 'node:url'
import path from 'node:path'
import { assertInsideTestNetwork } from './testNetwork'
import { scaled } from './testTime'

export const projectRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..')
export const buildDir = process.env.ZELMO_BUILD_DIR ?? path.join(projectRoot, 'host', 'build')
export const programPath = process.env.ZELMO_PROGRAM ?? path.join(buildDir, 'zelmo-intern')

export interface RunningProgram {
  process: ChildProcess
  /** The printed start address: the origin with the launch key in its fragment. */
  startUrl: string
  /** The launch key alone. */
  key: string
  origin: string
  output: () => string
  stop: () => Promise<void>
}

export async function startProgram(
  extraArgs: string[] = [],
  env: NodeJS.ProcessEnv = {},
  program = programPath,
): Promise<RunningProgram> {
  assertInsideTestNetwork()
  const child = spawn(program, ['--serve', '--port', '0', ...extraArgs], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  let output = ''
  child.stdout!.on('data', (d) => (output += d.toString()))
  child.stderr!.on('data', (d) => (output += d.toString()))
  const startUrl = await new Promise<string>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the program printed no start URL:\n${output}`)), scaled(20_000))
    const check = () => {
      const match = output.match(/http:\/\/127\.0\.0\.1:\d+\/#key=[0-9a-f]+/)
      if (match) {
        clearTimeout(timer)
        resolve(match[0])
      }
    }
    child.stdout!.on('data', check)
    child.on('exit', (code) => {
      clearTimeout(timer)
      reject(new Error(`the program ended with ${code}:\n${output}`))
    })
  })
  const origin = new URL(startUrl).origin
  return {
    process: child,
    startUrl,
    key: new URL(startUrl).hash.replace(/^#key=/, ''),
    origin,
    output: () => output,
    stop: () =>
      new Promise<void>((resolve) => {
        if (child.exitCode !== null) return resolve()
        child.once('exit', () => resolve())
        child.kill('SIGTERM')
      }),
  }
}
