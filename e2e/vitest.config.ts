import { defineConfig } from 'vitest/config'

export default defineConfig({
  test: {
    include: ['tests/**/*.test.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // What a test polls for may come late on a busy machine: polls wait up to 15 s, not the library's 1 s.
    expect: { poll: { timeout: 15_000 } },
    // Each file starts its own program on its own port; a few at a time keeps the machine responsive.
    maxWorkers: 4,
    // One company-service stand-in for the whole run, on the loopback ports the page is built for.
    globalSetup: ['support/standinSetup.ts'],
    // Fails every test in which the browser asked for a host outside loopback (support/outsideGuard.ts) or a page
    // broke its content policy (support/policyGuard.ts).
    setupFiles: ['support/guardHooks.ts'],
  },
})
