// Starts the stand-in from the command line: `tsx e2e/standin/main.ts [--sample]`.
// Ports: ZELMO_STANDIN_AUTH_PORT (18502) and ZELMO_STANDIN_API_PORT (18500), on 127.0.0.1 only.
// ZELMO_STANDIN_TEST_SECRET enables the test-only endpoints under /__test/.
import { startStandin } from './server'
import { sampleUsers } from './sampleData'

export const DEFAULT_AUTH_PORT = 18502
export const DEFAULT_API_PORT = 18500

const withSample = process.argv.includes('--sample')
const standin = await startStandin({
  authPort: Number(process.env.ZELMO_STANDIN_AUTH_PORT ?? DEFAULT_AUTH_PORT),
  apiPort: Number(process.env.ZELMO_STANDIN_API_PORT ?? DEFAULT_API_PORT),
  testSecret: process.env.ZELMO_STANDIN_TEST_SECRET || undefined,
  users: withSample ? sampleUsers : [],
})
console.log(`Company-service stand-in: sign-in ${standin.authBase}, API ${standin.apiBase}/v3`)
if (withSample) for (const user of sampleUsers) console.log(`  sample user ${user.email} / ${user.password}`)

const stop = () => void standin.close().then(() => process.exit(0))
process.on('SIGTERM', stop)
process.on('SIGINT', stop)
