// A set-up file of every end-to-end test file (vitest.config.ts): a test during which the browser asked for a host
// outside loopback fails, and so does the file when that happened before or after its tests.
import { afterAll, afterEach } from 'vitest'
import { failOnOutsideRequests } from './outsideGuard'

afterEach((context) => failOnOutsideRequests(`during the test "${context.task.name}"`))
afterAll(() => failOnOutsideRequests('before or after the tests of this file'))
