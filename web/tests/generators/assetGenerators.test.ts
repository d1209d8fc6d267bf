// @vitest-environment node
// The stand-in asset runner: a generator runs again only when its code or a named input changed, a failing run
// keeps the last good output, and the output of a removed generator goes.
import { afterEach, expect, test } from 'vitest'
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { runGenerators } from '../../generators/run.mjs'

const folders: string[] = []
afterEach(() => folders.splice(0).forEach((folder) => rmSync(folder, { recursive: true, force: true })))

function setUp() {
  const root = mkdtempSync(path.join(tmpdir(), 'zelmo-generators-'))
  folders.push(root)
  const from = path.join(root, 'generators')
  const into = path.join(root, 'generated')
  mkdirSync(from)
  const ran: string[] = []
  const generator = (name: string, body: string, inputs: string[] = []) =>
    writeFileSync(
      path.join(from, `${name}.gen.mjs`),
      `import { writeFileSync, readFileSync } from 'node:fs'\nexport const inputs = ${JSON.stringify(inputs)}\n` +
        `export default (out) => { ${body} }\n`,
    )
  const run = () => runGenerators({ from, into, log: (line) => ran.push(line.split(' ')[1]) })
  const output = (name: string, file: string) => readFileSync(path.join(into, name, file), 'utf8')
  return { from, into, ran, generator, run, output }
}

test('runs a generator again only when its code or one of its inputs changed', async () => {
  const g = setUp()
  writeFileSync(path.join(g.from, 'colours.json'), '["blå"]')
  g.generator('tiles', "writeFileSync(out + '/a.txt', 'one')")
  g.generator('pictures', "writeFileSync(out + '/p.txt', readFileSync(new URL('colours.json', import.meta.url)))", [
    'colours.json',
  ])
  await g.run()
  expect(g.ran).toEqual(['pictures', 'tiles'])
  await g.run()
  expect(g.ran).toEqual(['pictures', 'tiles'])

  g.generator('tiles', "writeFileSync(out + '/a.txt', 'two')")
  writeFileSync(path.join(g.from, 'colours.json'), '["rød"]')
  await g.run()
  expect(g.ran).toEqual(['pictures', 'tiles', 'pictures', 'tiles'])
  expect([g.output('tiles', 'a.txt'), g.output('pictures', 'p.txt')]).toEqual(['two', '["rød"]'])
})

test('a failing generator keeps its last output; a removed one leaves no output behind', async () => {
  const g = setUp()
  g.generator('tiles', "writeFileSync(out + '/a.txt', 'good')")
  g.generator('slides', "writeFileSync(out + '/s.txt', 'slide')")
  await g.run()
  g.generator('tiles', "writeFileSync(out + '/a.txt', 'half'); throw new Error('broken')")
  await expect(g.run()).rejects.toThrow('broken')
  expect(g.output('tiles', 'a.txt')).toBe('good')

  g.generator('tiles', "writeFileSync(out + '/a.txt', 'fixed')")
  rmSync(path.join(g.from, 'slides.gen.mjs'))
  await g.run()
  expect(g.output('tiles', 'a.txt')).toBe('fixed')
  expect(existsSync(path.join(g.into, 'slides'))).toBe(false)
})
