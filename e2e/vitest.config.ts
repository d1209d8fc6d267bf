import { defineConfig } from 'vitest/config'
import { scaled } from './support/testTime'

export default defineConfig({
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
    // Every limit is a quiet machine's, scaled for a busy one (support/testTime.ts).
    testTimeout: scaled(60_000),
    hookTimeout: scaled(60_000),
    // What a test polls for may come late on a busy machine: polls wait up to 15 s (scaled), not the library's 1 s.
    expect: { poll: { timeout: scaled(15_000) } },
    // Each file starts its own program on its own port; a few at a time keeps the machine responsive.
    maxWorkers: 4,
    // One company-service stand-in for the whole run, on the loopback ports the page is built for.
    globalSetup: ['support/standinSetup.ts'],
    // Fails every test in which the browser asked for a host outside loopback (support/outsideGuard.ts) or a page
    // broke its content policy (support/policyGuard.ts).
    setupFiles: ['support/guardHooks.ts'],
  },
})
