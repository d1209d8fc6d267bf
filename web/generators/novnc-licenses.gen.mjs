// The VNC client library's licence texts, served with the page under /licenses/novnc/: copied from the installed
// npm package (its README.md as README.txt).
import { copyFileSync, mkdirSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

const PACKAGE = '../node_modules/@novnc/novnc'

/** Served name: the file in the package. */
export const NOVNC_LICENCE_FILES = {
  AUTHORS: 'AUTHORS',
  'LICENSE.txt': 'LICENSE.txt',
  'README.txt': 'README.md',
  'LICENSE.BSD-2-Clause': 'docs/LICENSE.BSD-2-Clause',
  'LICENSE.BSD-3-Clause': 'docs/LICENSE.BSD-3-Clause',
  'LICENSE.MPL-2.0': 'docs/LICENSE.MPL-2.0',
  'LICENSE.OFL-1.1': 'docs/LICENSE.OFL-1.1',
}

export const inputs = Object.values(NOVNC_LICENCE_FILES).map((file) => `${PACKAGE}/${file}`)

export default function generate(out) {
  const here = path.dirname(fileURLToPath(import.meta.url))
  const into = path.join(out, 'public', 'licenses', 'novnc')
  mkdirSync(into, { recursive: true })
  for (const [name, file] of Object.entries(NOVNC_LICENCE_FILES))
    copyFileSync(path.join(here, PACKAGE, file), path.join(into, name))
}
