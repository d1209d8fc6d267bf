// Starts the stand-in from the command line: `tsx e2e/standin/main.ts [--sample] [--data DIR] [--update-tls DIR]`.
// Ports: ZELMO_STANDIN_AUTH_PORT (18502), ZELMO_STANDIN_API_PORT (18500) and, with --update-tls,
// ZELMO_STANDIN_UPDATE_PORT (18443), on 127.0.0.1 only.
//   --sample          the sample users
//   --data DIR        keep the signing key, users and sign-ins in DIR, so a restart signs nobody out
//   --update-tls DIR  the HTTPS update server too, with DIR/tls-cert.pem and DIR/tls-key.pem
//   --tickets N       N generated support tickets in place of the sample ones
//   --files N         N more rows in the document library and a 200-page Word document (ZELMO_STANDIN_FILES)
//   --admin-large     the administration pages' large sample: 2,000 accounts (with --sample), 100,000 visits,
//                     2,000 ships in the review queue (ZELMO_STANDIN_ADMIN_SIZE=large)
// ZELMO_STANDIN_TEST_SECRET enables the test-only endpoints under /__test/.
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { startStandin } from './server'
import { sampleUsers } from './sampleData'
import { setSampleTicketCount } from './areas/tickets'
import { sampleAccounts } from './areas/adminUsers'

export const DEFAULT_AUTH_PORT = 18502
export const DEFAULT_API_PORT = 18500
export const DEFAULT_UPDATE_PORT = 18443

const args = process.argv.slice(2)
const optionValue = (name: string) => {
  const at = args.indexOf(name)
  if (at < 0) return undefined
  const value = args[at + 1]
  if (!value || value.startsWith('--')) throw new Error(`${name} needs a value`)
  return value
}
const withSample = args.includes('--sample')
const dataDir = optionValue('--data')
const tlsDir = optionValue('--update-tls')
const ticketCount = optionValue('--tickets')
if (ticketCount !== undefined) {
  if (!/^\d{1,5}$/.test(ticketCount)) throw new Error('--tickets needs a number')
  setSampleTicketCount(Number(ticketCount))
}
const fileRows = optionValue('--files')
if (fileRows !== undefined) process.env.ZELMO_STANDIN_FILES = fileRows
if (args.includes('--admin-large')) process.env.ZELMO_STANDIN_ADMIN_SIZE = 'large'
const adminLarge = process.env.ZELMO_STANDIN_ADMIN_SIZE === 'large'

const standin = await startStandin({
  authPort: Number(process.env.ZELMO_STANDIN_AUTH_PORT ?? DEFAULT_AUTH_PORT),
  apiPort: Number(process.env.ZELMO_STANDIN_API_PORT ?? DEFAULT_API_PORT),
  testSecret: process.env.ZELMO_STANDIN_TEST_SECRET || undefined,
  users: withSample ? [...sampleUsers, ...sampleAccounts(adminLarge)] : [],
  dataDir,
  update: tlsDir
    ? {
        port: Number(process.env.ZELMO_STANDIN_UPDATE_PORT ?? DEFAULT_UPDATE_PORT),
        cert: readFileSync(path.join(tlsDir, 'tls-cert.pem')),
        key: readFileSync(path.join(tlsDir, 'tls-key.pem')),
      }
    : undefined,
})
console.log(
  `Company-service stand-in: sign-in ${standin.authBase}, API ${standin.apiBase}/v3` +
    (standin.updateOrigin ? `, updates ${standin.updateOrigin}` : ''),
)
if (dataDir) console.log(`  data folder ${dataDir}`)
if (withSample) for (const user of sampleUsers) console.log(`  sample user ${user.email} / ${user.password}`)

const stop = () => void standin.close().then(() => process.exit(0))
process.on('SIGTERM', stop)
process.on('SIGINT', stop)
