// The end-to-end tests run inside the private test network of scripts/testnet, where nothing routes beyond the
// namespace: a page restored at start may probe the automation subnets, and those probes must reach the test
// hosts, never a real network.
import { execFileSync } from 'node:child_process'

function defaultRoutes(family: '-4' | '-6'): unknown[] {
  return JSON.parse(execFileSync('ip', ['-j', family, 'route', 'show', 'default'], { encoding: 'utf8' }) || '[]')
}

/** Why the program must not start here, or null inside the test network (set, and without a default route). */
export function outsideTestNetworkProblem(): string | null {
  if (!process.env.ZELMO_TESTNET) {
    return (
      'the end-to-end tests start the program only inside the test network, and ZELMO_TESTNET is not set. Run ' +
      "them as root through the test network: scripts/testnet run -- bash -c 'cd e2e && npx vitest run'"
    )
  }
  const routes = [...defaultRoutes('-4'), ...defaultRoutes('-6')]
  if (routes.length === 0) return null
  return (
    'the end-to-end tests start the program only inside the test network, and this network namespace has a ' +
    `default route (${JSON.stringify(routes)}). Run them as root through the test network: ` +
    "scripts/testnet run -- bash -c 'cd e2e && npx vitest run'"
  )
}

export function assertInsideTestNetwork(): void {
  const problem = outsideTestNetworkProblem()
  if (problem) throw new Error(problem)
}

/** The network namespace of the test hosts (the automation subnets' addresses) that scripts/testnet made. */
export function hostsNamespace(): string {
  const name = process.env.ZELMO_TESTNET_HOSTS
  if (!name) throw new Error('this test runs only inside the test network (scripts/testnet run)')
  return name
}
