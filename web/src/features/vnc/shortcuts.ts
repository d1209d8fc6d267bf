// The VNC viewer's quick-select entries: the HMI rows of the device table, and the shortcuts saved on this PC.
import { hmiDeviceRows } from '@/lib/deviceTable'
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'

export interface VncShortcut {
  /** Built-in: system ":" ip; saved: "custom:" and a random UUID. */
  id: string
  profile: string
  name: string
  ip: string
  port: number
  custom?: true
}

export const VNC_SHORTCUTS_KEY = 'zelmo-vnc-shortcuts-v1'
export const DEFAULT_VNC_PORT = 5900

const CUSTOM_PREFIX = 'custom:'

// The engine-room panel of NUV DNV is labelled as a backup in the device table; its newer system keeps the label.
const renamed: Readonly<Record<string, string>> = { 'NUV DNV:192.168.250.3': 'HMI Motorrom' }

export const builtInVncShortcuts: readonly VncShortcut[] = Object.freeze(
  hmiDeviceRows.map((row) => {
    const id = `${row.system}:${row.ip}`
    return { id, profile: row.system, name: renamed[id] ?? row.name, ip: row.ip, port: DEFAULT_VNC_PORT }
  }),
)

/**
 * Dotted-decimal IPv4 as the viewer accepts it: no leading zeros, first octet 1 to 223 (no 0.x.x.x, no multicast
 * or higher).
 */
export function isValidVncIpv4(text: string): boolean {
  const parts = text.trim().split('.')
  if (parts.length !== 4) return false
  if (!parts.every((part) => /^(0|[1-9]\d{0,2})$/.test(part) && Number(part) <= 255)) return false
  const first = Number(parts[0])
  return first >= 1 && first <= 223
}

export function isValidVncPort(port: number): boolean {
  return Number.isInteger(port) && port >= 1 && port <= 65535
}

const isFilledText = (value: unknown): value is string => typeof value === 'string' && value.trim() !== ''

/** The saved shortcuts from the stored text (null: nothing stored); anything unreadable is dropped, never fatal. */
export function readStoredVncShortcuts(text: string | null): VncShortcut[] {
  let parsed: unknown
  try {
    parsed = JSON.parse(text ?? '[]')
  } catch {
    return []
  }
  if (!Array.isArray(parsed)) return []
  const kept: VncShortcut[] = []
  const ids = new Set<string>()
  for (const item of parsed as unknown[]) {
    if (typeof item !== 'object' || item === null) continue
    const { id, profile, name, ip, port } = item as Record<string, unknown>
    if (typeof id !== 'string' || !id.startsWith(CUSTOM_PREFIX) || ids.has(id)) continue
    if (!isFilledText(profile) || !isFilledText(name)) continue
    if (typeof ip !== 'string' || !isValidVncIpv4(ip)) continue
    if (typeof port !== 'number' || !isValidVncPort(port)) continue
    ids.add(id)
    kept.push({ id, profile, name, ip: ip.trim(), port, custom: true })
  }
  return kept
}

export function newVncShortcut(profile: string, name: string, ip: string, port: number): VncShortcut {
  return { id: CUSTOM_PREFIX + crypto.randomUUID(), profile: profile.trim(), name: name.trim(), ip, port, custom: true }
}

/** The distinct profiles in order of first appearance. */
export function vncProfiles(shortcuts: readonly VncShortcut[]): string[] {
  return [...new Set(shortcuts.map((s) => s.profile))]
}

/** A profile's shortcuts whose name and address contain the search text (lower case, no letter folding). */
export function shortcutsInProfile(shortcuts: readonly VncShortcut[], profile: string, search: string): VncShortcut[] {
  const query = plainSearchQuery(search)
  return shortcuts.filter((s) => s.profile === profile && matchesPlainSearch(query, [s.name, s.ip]))
}

export const vncTargetText = (ip: string, port: number) => `${ip}:${port}`

/** The address line of a shortcut: the port only when it is not the usual one. */
export const shortcutAddressText = (s: VncShortcut) =>
  s.port === DEFAULT_VNC_PORT ? s.ip : vncTargetText(s.ip, s.port)
