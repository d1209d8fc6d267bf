// Global set-up of the end-to-end run: one company-service stand-in on the fixed loopback ports that the page is
// built for, with the update server on HTTPS when the host build has made its certificate. Test files share it, so
// each test makes users of its own and reads only their records.
import { randomBytes } from 'node:crypto'
import type { TestProject } from 'vitest/node'
import { startStandin } from '../standin/server'
import { DEFAULT_API_PORT, DEFAULT_AUTH_PORT } from './standin'
import { UPDATE_PORT, updateListener } from './updateBuild'
import { assertInsideTestNetwork } from './testNetwork'

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  // Said once here rather than by every test file's program start.
  assertInsideTestNetwork()
  const secret = randomBytes(16).toString('hex')
  const standin = await startStandin({
    authPort: DEFAULT_AUTH_PORT,
    apiPort: DEFAULT_API_PORT,
    testSecret: secret,
    update: updateListener(),
  }).catch((error: Error) => {
    throw new Error(
      `the company-service stand-in could not listen on 127.0.0.1:${DEFAULT_API_PORT}/${DEFAULT_AUTH_PORT}/${UPDATE_PORT} ` +
        `(is another one running, for example from scripts/run?): ${error.message}`,
    )
  })
  project.provide('standinSecret', secret)
  return () => standin.close()
}
