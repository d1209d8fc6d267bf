// @vitest-environment node
// The lint rule that keeps the shell, lib/ and host/ below the features: planted imports must fail it.
import { describe, expect, it } from 'vitest'
import { ESLint } from 'eslint'
import { scaled } from './support/testTime'

const eslint = new ESLint({ cwd: new URL('..', import.meta.url).pathname })

async function layeringErrors(filePath: string, code: string): Promise<number> {
  const [result] = await eslint.lintText(code, { filePath })
  return result!.messages.filter((m) => m.ruleId === 'no-restricted-imports' || m.ruleId === 'no-restricted-syntax')
    .length
}

// Loading the configuration and the parsers takes a while on a busy machine.
describe('nothing below the features imports from them', { timeout: scaled(60_000) }, () => {
  it.each([
    ['src/shell/x.ts', "import { shipRoutes } from '@/features/ships/routes'\nexport const a = shipRoutes", 1],
    ['src/lib/x.ts', "import { vncRoutes } from '../features/vnc/routes'\nexport const a = vncRoutes", 1],
    ['src/host/x.ts', "export const load = () => import('@/features/vnc/VncViewerView.vue')", 1],
    ['src/shell/menus/x.ts', "export const load = () => import('../../features/admin/routes')", 1],
    [
      'src/shell/layouts/X.vue',
      '<script setup lang="ts">\nimport VersionBadge from \'@/features/updates/VersionBadge.vue\'\n</script>\n<template><VersionBadge /></template>\n',
      1,
    ],
    ['src/shell/x.ts', "import { signedIn } from './routes'\nexport const a = signedIn", 0],
    ['src/shell/x.ts', "import { x } from '@/featuresque/y'\nexport const a = x", 0],
    ['src/features/x.ts', "import { vncRoutes } from '@/features/vnc/routes'\nexport const a = vncRoutes", 0],
  ])('%s: %j has %i layering errors', async (filePath, code, errors) => {
    expect(await layeringErrors(filePath, code)).toBe(errors)
  })
})
