// Version texts and sizes as the version area and the release page show them.
import { norwegianDateTime } from '@/lib/dateTime'

function versionNumbers(text: string): number[] {
  let t = text.trim()
  if (t.startsWith('v') || t.startsWith('V')) t = t.slice(1)
  const dash = t.indexOf('-')
  if (dash >= 0) t = t.slice(0, dash)
  return t.split('.').map((piece) => {
    const n = Number.parseInt(piece, 10)
    return Number.isNaN(n) ? 0 : n
  })
}

/** −1, 0 or 1: compares the numeric parts only (1.2 equals 1.2.0; a pre-release tag is ignored). */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const x = versionNumbers(a)
  const y = versionNumbers(b)
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const p = x[i] ?? 0
    const q = y[i] ?? 0
    if (p !== q) return p > q ? 1 : -1
  }
  return 0
}

/** Exactly three groups of decimal digits joined by dots. */
export function isReleaseVersion(text: string): boolean {
  return /^\d+\.\d+\.\d+$/.test(text)
}

const decimalFormat = (digits: number) =>
  new Intl.NumberFormat('nb-NO', { minimumFractionDigits: 0, maximumFractionDigits: digits })

/** Sizes in steps of 1000 (version dialog): "12,3 MB"; "Ukjent størrelse" for nothing usable. */
export function formatDecimalSize(bytes: unknown): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes <= 0) return 'Ukjent størrelse'
  const units = ['B', 'kB', 'MB', 'GB']
  let value = bytes
  let unit = 0
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000
    unit++
  }
  return `${decimalFormat(unit === 0 ? 0 : 1).format(value)} ${units[unit]}`
}

/** Sizes in steps of 1024 (release page): "1.5 KB"; "Ikke registrert" for nothing usable. */
export function formatBinarySize(bytes: unknown): string {
  if (typeof bytes !== 'number' || Number.isNaN(bytes) || bytes < 0) return 'Ikke registrert'
  if (bytes < 1024) return `${bytes} B`
  let value = bytes / 1024
  if (value < 1024) return `${value.toFixed(1)} KB`
  value /= 1024
  if (value < 1024) return `${value.toFixed(1)} MB`
  return `${(value / 1024).toFixed(2)} GB`
}

/** A date-time text in the Norwegian form ("16. desember 2026 kl. 09:30"); unchanged when it is no valid date. */
export function formatDateTime(text: string, dateStyle: 'long' | 'medium'): string {
  return norwegianDateTime(text, dateStyle) ?? text
}
