// Runs the stand-in asset generators (README.md): every *.gen.mjs in this folder writes into
// web/generated/<name>/, and runs again only when its code, this folder's shared code or one of the files it names
// in `inputs` has changed since its last run (a hash stamp in its output folder). They are independent and busy the
// processor, so each runs in a worker thread of its own, side by side.
// Usage: node generators/run.mjs   (the web build runs it first)
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { Worker, isMainThread, workerData } from 'node:worker_threads'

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
  const results = await Promise.allSettled(names.map((name) => generateIfChanged(from, into, name)))
  // Logged in name order once every run has ended, so that a failure leaves none still writing.
  results.forEach((result, i) => {
    if (result.status === 'fulfilled' && result.value !== undefined) log(`generated ${names[i]} in ${result.value} ms`)
  })
  const failed = results.find((result) => result.status === 'rejected')
  if (failed) throw failed.reason
}

/** Runs one generator when its stamp is stale: the milliseconds it took, or undefined when it was up to date. */
async function generateIfChanged(from, into, name) {
  const source = path.join(from, `${name}.gen.mjs`)
  const generator = await import(`${pathToFileURL(source).href}?${Date.now()}`)
  const inputs = (generator.inputs ?? []).map((file) => path.resolve(from, file))
  const stamp = hashOf([source, ...SHARED.map((file) => path.join(here, file)), ...inputs])
  const out = path.join(into, name)
  if (existsSync(path.join(out, STAMP)) && readFileSync(path.join(out, STAMP), 'utf8') === stamp) return undefined
  const started = Date.now()
  const partial = path.join(into, `.${name}.partial`)
  rmSync(partial, { recursive: true, force: true })
  mkdirSync(partial, { recursive: true })
  await inWorker(source, partial)
  writeFileSync(path.join(partial, STAMP), stamp)
  rmSync(out, { recursive: true, force: true })
  renameSync(partial, out)
  return Date.now() - started
}

function inWorker(source, out) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL(import.meta.url), { workerData: { generator: source, out } })
    worker.once('error', reject)
    worker.once('exit', (code) =>
      code === 0 ? resolve() : reject(new Error(`${path.basename(source)} ended with ${code}`)),
    )
  })
}

if (!isMainThread && workerData?.generator) {
  const generator = await import(pathToFileURL(workerData.generator).href)
  await generator.default(workerData.out)
}

if (isMainThread && process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  runGenerators().catch((error) => {
    console.error(`generating the stand-in assets failed: ${error.stack ?? error}`)
    process.exit(1)
  })
}
