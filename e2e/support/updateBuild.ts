// What the host build makes for the update tests (host/cmake/modules/update_e2e.cmake): the update test variant of
// the program, its minisign key pair and the stand-in's HTTPS certificate. Plus signing and releases made from them.
import { execFileSync } from 'node:child_process'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { buildDir } from './program'

export const UPDATE_PORT = 18443
export const UPDATE_ORIGIN = `https://127.0.0.1:${UPDATE_PORT}`

const dir = path.join(buildDir, 'update-e2e')
export const updateBuild = {
  program: path.join(buildDir, 'zelmo-intern-update-e2e'),
  secretKey: path.join(dir, 'minisign.key'),
  publicKey: path.join(dir, 'minisign.pub'),
  tlsCert: path.join(dir, 'tls-cert.pem'),
  tlsKey: path.join(dir, 'tls-key.pem'),
}

/** Why the update tests cannot run, or null when the build made everything they need. */
export function updateBuildProblem(): string | null {
  const missing = Object.values(updateBuild).filter((file) => !existsSync(file))
  if (missing.length === 0) return null
  return `the host build lacks ${missing.join(', ')}: build the host (with minisign and openssl installed) first`
}

/** The stand-in's HTTPS listener for the update server, or undefined when the host build has not made it. */
export function updateListener() {
  if (!existsSync(updateBuild.tlsCert) || !existsSync(updateBuild.tlsKey)) return undefined
  return { port: UPDATE_PORT, cert: readFileSync(updateBuild.tlsCert), key: readFileSync(updateBuild.tlsKey) }
}

/** Signs `file` with a minisign secret key into `file`.sig and returns that path. */
export function sign(file: string, secretKey = updateBuild.secretKey): string {
  execFileSync('minisign', ['-S', '-s', secretKey, '-m', file, '-x', `${file}.sig`], { stdio: 'pipe' })
  return `${file}.sig`
}

/** A fresh minisign key pair in `folder`; its secret key path. */
export function otherKey(folder: string): string {
  const secret = path.join(folder, 'other.key')
  execFileSync('minisign', ['-G', '-W', '-f', '-p', path.join(folder, 'other.pub'), '-s', secret], { stdio: 'pipe' })
  return secret
}

/**
 * A stand-in for the new version: a script under the installer's name that writes its arguments, one a line, to
 * `marker`, so a test sees that the new version started and with which arguments.
 */
export function writeNewVersion(folder: string, version: string, marker: string): string {
  const file = path.join(folder, `ZELMO Intern_${version}_x64-setup.exe`)
  writeFileSync(file, `#!/bin/sh\nprintf '%s\\n' "$@" > '${marker}.part' && mv '${marker}.part' '${marker}'\n`, {
    mode: 0o755,
  })
  return file
}
