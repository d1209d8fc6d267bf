// The stand-in's release endpoints, on a stand-in of this file's own: the version record, the client report, the
// administrators' publish with its checks, and the update server on HTTPS that offers what was published.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { request } from 'node:https'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startStandin, type RunningStandin } from '../standin/server'
import { serviceToken } from '../support/standin'

const SECRET = 'test-secret'
const INSTALLER = 'ZELMO Intern_1.9.0_x64-setup.exe'
const SIGNATURE_TEXT =
  'untrusted comment: signature from minisign secret key\nRUQ=\ntrusted comment: timestamp:1 file:x hashed\nAA==\n'
let standin: RunningStandin
let api: string
let folder: string
let cert: Buffer
let ola: string
let kari: string

async function call(url: string, init: RequestInit = {}) {
  const reply = await fetch(url, init)
  const text = await reply.text()
  return { status: reply.status, body: text ? JSON.parse(text) : null }
}

const bearer = (token: string, init: RequestInit = {}): RequestInit => ({
  ...init,
  headers: { ...(init.headers as Record<string, string>), Authorization: `Bearer ${token}` },
})
const postJson = (body: unknown): RequestInit => ({
  method: 'POST',
  headers: { 'Content-Type': 'application/json' },
  body: JSON.stringify(body),
})

const signIn = (email: string, password: string) => serviceToken({ email, password }, standin.authBase)

const testState = async () =>
  (await call(standin.apiBase.replace(/\/api$/, '/__test/state'), { headers: { 'x-standin-secret': SECRET } })).body
    .data

/** GET over HTTPS trusting only this file's certificate. */
function httpsGet(url: string): Promise<{ status: number; headers: Record<string, unknown>; body: Buffer }> {
  return new Promise((resolve, reject) => {
    request(url, { ca: cert }, (res) => {
      const chunks: Buffer[] = []
      res.on('data', (c: Buffer) => chunks.push(c))
      res.on('end', () => resolve({ status: res.statusCode!, headers: res.headers, body: Buffer.concat(chunks) }))
    })
      .on('error', reject)
      .end()
  })
}

interface Release {
  latest?: string
  minimum?: string
  notes?: string
  publishedAt?: string
  installer?: [string, string]
  signature?: [string, string]
  extra?: Array<[string, string]>
}

function releaseForm(r: Release): FormData {
  const form = new FormData()
  form.append('app_key', 'zelmo-intern')
  form.append('latest_version', r.latest ?? '1.9.0')
  form.append('minimum_version', r.minimum ?? '')
  form.append('release_notes', r.notes ?? 'Nye ting')
  form.append('published_at', r.publishedAt ?? '2026-12-01T10:15')
  if (r.installer) form.append('installer', new Blob([r.installer[1]]), r.installer[0])
  if (r.signature) form.append('signature', new Blob([r.signature[1]]), r.signature[0])
  for (const [name, value] of r.extra ?? []) form.append(name, value)
  return form
}

const publish = (token: string, r: Release) =>
  call(`${api}/app/version`, bearer(token, { method: 'PUT', body: releaseForm(r) }))
const updateUrl = (current: string, target = 'linux', arch = 'x86_64') =>
  `${standin.updateOrigin}/api/v3/app/update/vendra/${target}/${arch}/${current}`

beforeAll(async () => {
  folder = mkdtempSync(path.join(tmpdir(), 'zelmo-standin-tls-'))
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'ec',
      '-pkeyopt',
      'ec_paramgen_curve:prime256v1',
      '-nodes',
      '-days',
      '1',
      '-subj',
      '/CN=standin test',
      '-addext',
      'subjectAltName=IP:127.0.0.1',
      '-keyout',
      path.join(folder, 'key.pem'),
      '-out',
      path.join(folder, 'cert.pem'),
    ],
    { stdio: 'pipe' },
  )
  cert = readFileSync(path.join(folder, 'cert.pem'))
  standin = await startStandin({
    authPort: 0,
    apiPort: 0,
    testSecret: SECRET,
    users: [
      { email: 'ola@zelmo.no', password: 'riktig' },
      { email: 'kari@zelmo.no', password: 'sjef', admin: true },
    ],
    update: { port: 0, cert, key: readFileSync(path.join(folder, 'key.pem')) },
  })
  api = `${standin.apiBase}/v3`
  ola = await signIn('ola@zelmo.no', 'riktig')
  kari = await signIn('kari@zelmo.no', 'sjef')
})
afterAll(async () => {
  await standin?.close()
  if (folder) rmSync(folder, { recursive: true, force: true })
})

describe('version record and client report', () => {
  it("answers the record with the caller's admin flag, only to a signed-in caller", async () => {
    const latest = `${api}/app/version/latest?app_key=zelmo-intern`
    expect((await call(latest)).status).toBe(401)
    const asUser = await call(latest, bearer(ola))
    expect(asUser.body).toMatchObject({ success: true, isAdmin: false, data: { latest_version: '1.8.0' } })
    expect((await call(latest, bearer(kari))).body.isAdmin).toBe(true)
    expect((await call(`${api}/app/version/latest?app_key=annet`, bearer(ola))).status).toBe(404)
    expect((await call(`${api}/app/version/latest`, bearer(ola))).status).toBe(400)
  })

  it('records reports of the signed-in user and refuses malformed ones', async () => {
    const report = (token: string, body: unknown) => call(`${api}/app/clients/report`, bearer(token, postJson(body)))
    const good = { app_key: 'zelmo-intern', installed_version: 'utvikling', platform: 'Linux x86_64' }
    expect((await report(ola, good)).body).toEqual({ success: true })
    expect((await report(ola, { ...good, platform: '' })).status).toBe(200)
    for (const bad of [
      { ...good, app_key: 'annet' },
      { ...good, installed_version: ' ' },
      { ...good, platform: 7 },
    ]) {
      expect((await report(ola, bad)).status, JSON.stringify(bad)).toBe(400)
    }
    const { reports } = (await testState()).areas['app-version']
    expect(reports).toHaveLength(2)
    expect(reports[0]).toMatchObject({
      userEmail: 'ola@zelmo.no',
      installed_version: 'utvikling',
      platform: 'Linux x86_64',
    })
  })
})

describe('publishing a release', () => {
  const files = {
    installer: [INSTALLER, '#!/bin/sh\n'] as [string, string],
    signature: [`${INSTALLER}.sig`, SIGNATURE_TEXT] as [string, string],
  }

  it("is for administrators by the service's own records, not by the token's claims", async () => {
    const forged = (
      await call(standin.apiBase.replace(/\/api$/, '/__test/token'), {
        ...postJson({ email: 'ola@zelmo.no', claims: { is_admin: true, role: 'admin' } }),
        headers: { 'Content-Type': 'application/json', 'x-standin-secret': SECRET },
      })
    ).body.data.token
    expect((await publish(forged, files)).status).toBe(403)
    expect((await publish(ola, files)).status).toBe(403)
    expect((await call(`${api}/app/version`, { method: 'PUT', body: releaseForm(files) })).status).toBe(401)
    expect((await testState()).areas['app-version'].files).toBeNull()
  })

  it.each<[string, Release, string]>([
    ['a two-part version', { latest: '1.9' }, 'Nyeste versjon må ha format som 1.3.7.'],
    ['a pre-release version', { latest: '1.9.0-beta' }, 'Nyeste versjon må ha format som 1.3.7.'],
    ['a bad minimum version', { minimum: 'v1.2.0' }, 'Minimumsversjonen må ha format som 1.3.0.'],
    [
      'a minimum above the latest',
      { latest: '1.9.0', minimum: '1.10.0' },
      'Minimumsversjonen kan ikke være nyere enn nyeste versjon.',
    ],
    ['only the installer', { installer: files.installer }, 'Installerfilen og signaturfilen må sendes sammen.'],
    ['only the signature', { signature: files.signature }, 'Installerfilen og signaturfilen må sendes sammen.'],
    [
      'an installer of another version',
      { ...files, latest: '1.9.1' },
      'Installerfilen må hete "ZELMO Intern_1.9.1_x64-setup.exe".',
    ],
    [
      'a signature of another name',
      { ...files, signature: ['x.sig', SIGNATURE_TEXT] },
      `Signaturfilen må hete "${INSTALLER}.sig".`,
    ],
    ['an empty installer', { ...files, installer: [INSTALLER, ''] }, 'Installerfilen er tom.'],
    [
      'a signature that is no minisign file',
      { ...files, signature: [`${INSTALLER}.sig`, 'hei\n'] },
      'Signaturfilen er ikke en minisign-signatur.',
    ],
    ['a publish time that is no time', { publishedAt: 'i går' }, 'Ugyldig publiseringstidspunkt.'],
    ['a repeated field', { extra: [['latest_version', '2.0.0']] }, 'Feltet «latest_version» er sendt mer enn én gang.'],
  ])('refuses %s', async (_, release, message) => {
    const reply = await publish(kari, release)
    expect(reply).toEqual({ status: 400, body: { success: false, message } })
  })

  it('refuses a body that is not multipart', async () => {
    const reply = await call(
      `${api}/app/version`,
      bearer(kari, { ...postJson({ latest_version: '1.9.0' }), method: 'PUT' }),
    )
    expect(reply.body).toEqual({ success: false, message: 'Forespørselen må sendes som multipart/form-data.' })
    expect((await testState()).areas['app-version'].record.latest_version).toBe('1.8.0')
  })
})

describe('the update server', () => {
  it('offers nothing while no installer is published, and only over HTTPS', async () => {
    expect((await httpsGet(updateUrl('1.8.0'))).status).toBe(204)
    const plain = await call(`${standin.apiBase}/v3/app/update/vendra/linux/x86_64/1.8.0`)
    expect(plain.status).toBe(404)
  })

  it('offers a published installer to older versions and serves it', async () => {
    const installer = '#!/bin/sh\necho ny versjon\n'
    const published = await publish(kari, {
      latest: '1.9.0',
      minimum: '1.8.0',
      notes: '  Raskere oppstart  ',
      publishedAt: '2026-12-01T10:15',
      installer: [INSTALLER, installer],
      signature: [`${INSTALLER}.sig`, SIGNATURE_TEXT],
    })
    expect(published.body).toMatchObject({
      success: true,
      data: {
        latest_version: '1.9.0',
        minimum_version: '1.8.0',
        release_notes: 'Raskere oppstart',
        published_at: '2026-12-01T10:15',
        installer_filename: INSTALLER,
        signature_filename: `${INSTALLER}.sig`,
        file_size_bytes: installer.length,
      },
    })
    const latest = await call(`${api}/app/version/latest?app_key=zelmo-intern`, bearer(ola))
    expect(latest.body.data).toEqual(published.body.data)

    const offer = await httpsGet(updateUrl('1.8.0'))
    expect(offer.status).toBe(200)
    const reply = JSON.parse(offer.body.toString())
    expect(reply).toEqual({
      version: '1.9.0',
      notes: 'Raskere oppstart',
      pub_date: new Date('2026-12-01T10:15').toISOString().replace('.000Z', 'Z'),
      platforms: {
        'linux-x86_64': {
          url: `${standin.updateOrigin}/api/v3/app/releases/1.9.0/ZELMO%20Intern_1.9.0_x64-setup.exe`,
          signature: Buffer.from(SIGNATURE_TEXT).toString('base64'),
        },
      },
    })
    const download = await httpsGet(reply.platforms['linux-x86_64'].url)
    expect(download.status).toBe(200)
    expect(download.headers['content-length']).toBe(String(installer.length))
    expect(download.body.toString()).toBe(installer)
    expect((await httpsGet(`${standin.updateOrigin}/api/v3/app/releases/1.9.0/other.exe`)).status).toBe(404)
  })

  it.each([
    ['1.8.0', 'linux', 'x86_64', 200],
    ['1.9.0-rc.1', 'linux', 'x86_64', 200],
    ['1.9.0', 'linux', 'x86_64', 204],
    ['1.10.0', 'linux', 'x86_64', 204],
    ['2.0.0', 'linux', 'x86_64', 204],
    ['1.8.0', 'linux', 'aarch64', 204],
    ['1.8.0', 'windows', 'x86_64', 204],
    ['utvikling', 'linux', 'x86_64', 400],
  ])('answers version %s on %s-%s with %i', async (current, target, arch, status) => {
    expect((await httpsGet(updateUrl(current, target, arch))).status).toBe(status)
  })

  it('keeps the last installer when a release is published without files', async () => {
    const reply = await publish(kari, { latest: '1.9.1', notes: 'Bare notater' })
    expect(reply.body.data).toMatchObject({ latest_version: '1.9.1', installer_filename: INSTALLER })
    const offer = JSON.parse((await httpsGet(updateUrl('1.8.0'))).body.toString())
    expect(offer).toMatchObject({ version: '1.9.0', notes: 'Raskere oppstart' })
  })
})
