import { describe, expect, it } from 'vitest'
import { compareVersions, formatBinarySize, formatDecimalSize, isReleaseVersion } from '@/features/updates/versions'
import { expectedInstallerName, releaseFormData, releaseProblem } from '@/features/updates/releaseForm'

const nbsp = (s: string) => s.replace(/[\u00a0\u202f]/g, ' ')

describe('compareVersions', () => {
  it.each([
    ['1.2', '1.2.0', 0],
    ['v2.0.0', '1.9.9', 1],
    ['1.8.0-rc.1', '1.8.0', 0],
    ['1.10.0', '1.9.0', 1],
    ['', '0.0.1', -1],
    ['V1.2', '1.2.0', 0],
    ['utvikling', '0.0.1', -1],
    [' 3rc1.0 ', '3.0', 0],
  ])('%j against %j gives %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected)
  })
})

describe('sizes', () => {
  it.each([
    [999, '999 B'],
    [1000, '1 kB'],
    [1500, '1,5 kB'],
    [12_345_678, '12,3 MB'],
    [0, 'Ukjent størrelse'],
    [undefined, 'Ukjent størrelse'],
    ['12', 'Ukjent størrelse'],
  ])('decimal %j reads %s', (bytes, text) => expect(nbsp(formatDecimalSize(bytes))).toBe(text))

  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [1048576, '1.0 MB'],
    [1073741824, '1.00 GB'],
    [undefined, 'Ikke registrert'],
    [-1, 'Ikke registrert'],
  ])('binary %j reads %s', (bytes, text) => expect(formatBinarySize(bytes)).toBe(text))
})

describe('release form checks', () => {
  const fields = (latest: string, minimum = '') => ({
    latestVersion: latest,
    minimumVersion: minimum,
    releaseNotes: '',
    publishedAt: '',
  })
  const file = (name: string) => new File(['x'], name)
  const exe = file('ZELMO Intern_1.4.0_x64-setup.exe')
  const sig = file('ZELMO Intern_1.4.0_x64-setup.exe.sig')

  it.each([
    ['  1.4.0  ', '', null, null, null],
    ['   ', '', null, null, 'Nyeste versjon må fylles ut.'],
    ['1.4', '', null, null, 'Nyeste versjon må ha format som 1.3.7.'],
    ['1.4.0.1', '', null, null, 'Nyeste versjon må ha format som 1.3.7.'],
    ['1.4.0-beta', '', null, null, 'Nyeste versjon må ha format som 1.3.7.'],
    ['v1.4.0', '', null, null, 'Nyeste versjon må ha format som 1.3.7.'],
    ['1.4.0', '1.4', null, null, 'Minimumsversjonen må ha format som 1.3.0.'],
    ['1.4.0', '1.4.0', null, null, null],
    ['1.4.0', '1.4.1', null, null, 'Minimumsversjonen kan ikke være nyere enn nyeste versjon.'],
    ['1.10.0', '1.9.0', null, null, null],
    ['1.4.0', '', exe, null, 'Du må velge både installerfilen og den tilhørende signaturfilen.'],
    ['1.4.0', '', null, sig, 'Du må velge både installerfilen og den tilhørende signaturfilen.'],
    ['1.4.0', '', exe, sig, null],
    [
      '1.4.0',
      '',
      file('zelmo intern_1.4.0_x64-setup.exe'),
      sig,
      'Installerfilen må hete "ZELMO Intern_1.4.0_x64-setup.exe".',
    ],
    ['1.4.1', '', exe, sig, 'Installerfilen må hete "ZELMO Intern_1.4.1_x64-setup.exe".'],
    ['1.4.0', '', exe, file('other.sig'), 'Signaturfilen må hete "ZELMO Intern_1.4.0_x64-setup.exe.sig".'],
  ])('latest %j, minimum %j', (latest, minimum, installer, signature, problem) => {
    expect(releaseProblem(fields(latest, minimum), installer, signature)).toBe(problem)
  })

  it('names the expected files after the version, x.x.x while it is empty', () => {
    expect(expectedInstallerName('')).toBe('ZELMO Intern_x.x.x_x64-setup.exe')
  })

  it('sends the parts in order, files only as a pair, an empty publish time as now', () => {
    const withoutFiles = releaseFormData(
      { latestVersion: '1.4.0', minimumVersion: '', releaseNotes: ' ny ', publishedAt: '' },
      exe,
      null,
    )
    expect([...withoutFiles.keys()]).toEqual([
      'app_key',
      'latest_version',
      'minimum_version',
      'release_notes',
      'published_at',
    ])
    expect(withoutFiles.get('minimum_version')).toBe('')
    expect(withoutFiles.get('release_notes')).toBe('ny')
    expect(String(withoutFiles.get('published_at'))).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}$/)
    const withFiles = releaseFormData(fields('1.4.0'), exe, sig)
    expect([...withFiles.keys()].slice(-2)).toEqual(['installer', 'signature'])
  })

  it('accepts only three plain numbers', () => {
    expect(isReleaseVersion('1.2.3')).toBe(true)
    expect(isReleaseVersion('1.2.3 ')).toBe(false)
  })
})
