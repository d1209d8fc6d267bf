// A set-up file of every end-to-end test file (vitest.config.ts): a test during which the browser asked for a host
// outside loopback, or a page broke its content policy, fails, and so does the file when that happened before or
// after its tests.
import { afterAll, afterEach } from 'vitest'
import { failOnOutsideRequests } from './outsideGuard'
import { failOnPolicyBreaches } from './policyGuard'

// Both guards are checked (and their records emptied) every time, so a finding never moves on to the next test.
function failOnGuards(when: string): void {
  const failures: string[] = []
  for (const check of [failOnOutsideRequests, failOnPolicyBreaches]) {
    try {
      check(when)
    } catch (failure) {
      failures.push(failure instanceof Error ? failure.message : String(failure))
    }
  }
  if (failures.length > 0) throw new Error(failures.join('\n'))
}

afterEach((context) => failOnGuards(`during the test "${context.task.name}"`))
afterAll(() => failOnGuards('before or after the tests of this file'))
