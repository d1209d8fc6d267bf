// Runs the stand-in asset generators (README.md): every *.gen.mjs in this folder writes into
// web/generated/<name>/, and runs again only when its code, this folder's shared code or one of the files it names
// in `inputs` has changed since its last run (a hash stamp in its output folder).
// Usage: node generators/run.mjs   (the web build runs it first)
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

const here = path.dirname(fileURLToPath(import.meta.url))
const web = path.dirname(here)
const generatedDir = path.join(web, 'generated')
const STAMP = '.generator-stamp'
const SHARED = ['run.mjs', 'lib.mjs']

function hashOf(files) {
  const hash = createHash('sha256')
  for (const file of files)
    hash
      .update(`${path.relative(web, file)}\0`)
      .update(readFileSync(file))
      .update('\0')
  return hash.digest('hex')
}

/** Runs the generators of folder `from` (this one) into `into` (web/generated). */
export async function runGenerators({ from = here, into = generatedDir, log = console.log } = {}) {
  const names = readdirSync(from)
    .filter((file) => file.endsWith('.gen.mjs'))
    .map((file) => file.slice(0, -'.gen.mjs'.length))
    .sort()
  // Output of a generator that no longer exists goes.
  if (existsSync(into)) {
    for (const entry of readdirSync(into))
      if (!names.includes(entry)) rmSync(path.join(into, entry), { recursive: true, force: true })
  }
  for (const name of names) {
    const source = path.join(from, `${name}.gen.mjs`)
    const generator = await import(`${pathToFileURL(source).href}?${Date.now()}`)
    const inputs = (generator.inputs ?? []).map((file) => path.resolve(from, file))
    const stamp = hashOf([source, ...SHARED.map((file) => path.join(here, file)), ...inputs])
    const out = path.join(into, name)
    if (existsSync(path.join(out, STAMP)) && readFileSync(path.join(out, STAMP), 'utf8') === stamp) continue
    const started = Date.now()
    const partial = path.join(into, `.${name}.partial`)
    rmSync(partial, { recursive: true, force: true })
    mkdirSync(partial, { recursive: true })
    await generator.default(partial)
    writeFileSync(path.join(partial, STAMP), stamp)
    rmSync(out, { recursive: true, force: true })
    renameSync(partial, out)
    log(`generated ${name} in ${Date.now() - started} ms`)
  }
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  runGenerators().catch((error) => {
    console.error(`generating the stand-in assets failed: ${error.stack ?? error}`)
    process.exit(1)
  })
}
