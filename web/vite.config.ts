import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { gzipSync } from 'node:zlib'
import path from 'node:path'
import { fileURLToPath, URL } from 'node:url'
import { loadEnv } from 'vite'
import { defineConfig, type Plugin } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import { CONTENT_POLICY_FILE, fetchDirectives } from './build/contentPolicy'
import { scaled } from './tests/support/testTime'

const generatedDir = fileURLToPath(new URL('./generated', import.meta.url))
const publicDir = fileURLToPath(new URL('./public', import.meta.url))

/** Every file under `root`, as its path and its name in the build ('/'-separated, relative to `root`). */
function filesUnder(root: string): [string, string][] {
  return readdirSync(root, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => {
      const file = path.join(entry.parentPath, entry.name)
      return [file, path.relative(root, file).split(path.sep).join('/')]
    })
}

// The stand-in assets' page files (generators/README.md): generated/<generator>/public/<path> becomes /<path> of the
// build, like a file of public/. The build script runs the generators first.
function generatedPublicFiles(): Plugin {
  return {
    name: 'zelmo-generated-public-files',
    apply: 'build',
    generateBundle() {
      if (!existsSync(generatedDir)) return
      for (const generator of readdirSync(generatedDir)) {
        const root = path.join(generatedDir, generator, 'public')
        if (generator.startsWith('.') || !existsSync(root)) continue
        for (const [file, fileName] of filesUnder(root)) {
          if (existsSync(path.join(publicDir, fileName))) {
            this.error(`public/${fileName} exists and is also made by the generator ${generator}`)
          }
          this.emitFile({ type: 'asset', fileName, source: readFileSync(file) })
        }
      }
    },
  }
}

// Each OBJ model of the build (made by a generator or laid in public/) also as `<name>.obj.gz`, which the 3D viewer
// fetches and unpacks itself: a ninth of the bytes, which the desktop window's web view takes in small pieces at a
// fixed cost each.
function packedModels(): Plugin {
  return {
    name: 'zelmo-packed-models',
    apply: 'build',
    generateBundle(_options, bundle) {
      const pack = (fileName: string, source: string | Uint8Array) => {
        this.emitFile({ type: 'asset', fileName: `${fileName}.gz`, source: gzipSync(source) })
      }
      for (const file of Object.values(bundle)) {
        if (file.type === 'asset' && file.fileName.endsWith('.obj')) pack(file.fileName, file.source)
      }
      if (!existsSync(publicDir)) return
      for (const [file, fileName] of filesUnder(publicDir)) {
        if (fileName.endsWith('.obj') && !existsSync(`${file}.gz`)) pack(fileName, readFileSync(file))
      }
    },
  }
}

// The content policy's fetch directives for this build's service and tile addresses (build/contentPolicy.ts).
function contentPolicyFile(): Plugin {
  let env: Record<string, string> = {}
  return {
    name: 'zelmo-content-policy',
    apply: 'build',
    configResolved(config) {
      env = loadEnv(config.mode, typeof config.envDir === 'string' ? config.envDir : config.root, 'VITE_')
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: CONTENT_POLICY_FILE, source: fetchDirectives(env) + '\n' })
    },
  }
}

// The datasheet links of the I/O overview open the maker's site in the user's browser: only over https.
const datasheetOrigin = process.env.VITE_IO_DATASHEET_ORIGIN
if (datasheetOrigin !== undefined && !/^https:\/\/[^/\s]+\/*$/i.test(datasheetOrigin)) {
  throw new Error(
    `VITE_IO_DATASHEET_ORIGIN must be an https origin, such as https://downloads.example (got "${datasheetOrigin}")`,
  )
}

export default defineConfig({
  plugins: [vue(), generatedPublicFiles(), packedModels(), contentPolicyFile()],
  resolve: {
    alias: {
      '@': fileURLToPath(new URL('./src', import.meta.url)),
      // The generators' page assets (generators/README.md), imported like files of src/assets.
      '@generated': generatedDir,
    },
  },
  // The lexicon's slides keep their upper-case ".PNG", which Vite does not take as an asset by itself.
  assetsInclude: ['**/*.PNG'],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Scripts and styles are served from the program itself: no inline module preload polyfill script.
    modulePreload: { polyfill: false },
    chunkSizeWarningLimit: 1500,
    // No gzip sizes in the report: working them out over the 50 MB model alone took longer than the rest of the build.
    reportCompressedSize: false,
    // Generated pictures stay files of their own below /assets/, however small.
    assetsInlineLimit: (file) => (file.startsWith(generatedDir) ? false : undefined),
    // The bundler's note that plugins took much of a build's time comes on every build of a busy machine (the first
    // run compiles the host beside it) and asks nothing of the project.
    rolldownOptions: { checks: { bundlerTimings: false } },
  },
  test: {
    environment: 'jsdom',
    // The Word converter as the page gets it: its browser build, which reads an ArrayBuffer (the package's Node
    // entry reads files and Buffers only).
    alias: { mammoth: fileURLToPath(new URL('./node_modules/mammoth/mammoth.browser.js', import.meta.url)) },
    include: ['tests/**/*.test.ts', 'src/**/*.test.ts'],
    // Vitest's own limits (5 s a test, 10 s a hook) on a quiet machine, scaled for a busy one.
    testTimeout: scaled(5_000),
    hookTimeout: scaled(10_000),
  },
})
