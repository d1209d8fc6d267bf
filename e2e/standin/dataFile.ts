// What the stand-in keeps across restarts when it is given a data folder: its token signing key, the users and
// their sign-ins that have not expired. One JSON file that only its owner can read (it holds the signing key and
// the password hashes), replaced whole on every change so a crash never leaves half a file.
import { chmodSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs'
import path from 'node:path'

export const DATA_FILE_NAME = 'standin-state.json'

export interface SavedUser {
  id: number
  email: string
  name: string
  admin: boolean
  tokenLifetimeSeconds: number
  /** Base64. */
  salt: string
  /** Base64. */
  passwordHash: string
  role?: string | null
  approved?: boolean | null
  active?: boolean
  createdAt?: string
  updatedAt?: string
}

export interface SavedSession {
  jti: string
  userId: number
  /** Seconds since the epoch, as the token's exp claim. */
  expires: number
}

export interface SavedUsers {
  nextId: number
  users: SavedUser[]
  sessions: SavedSession[]
}

export interface SavedState extends SavedUsers {
  version: 1
  /** The token signing key, Base64. */
  signingKey: string
}

export class StandinDataFile {
  readonly file: string

  constructor(readonly folder: string) {
    this.file = path.join(folder, DATA_FILE_NAME)
  }

  /** The saved state, or null when there is none yet; a file that is not ours fails the start with its name. */
  load(): SavedState | null {
    let text: string
    try {
      text = readFileSync(this.file, 'utf8')
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === 'ENOENT') return null
      throw error
    }
    const state = JSON.parse(text) as SavedState
    if (
      state?.version !== 1 ||
      typeof state.signingKey !== 'string' ||
      !Array.isArray(state.users) ||
      !Array.isArray(state.sessions) ||
      typeof state.nextId !== 'number'
    ) {
      throw new Error(`${this.file} is not a stand-in state file; move it away to start afresh`)
    }
    return state
  }

  save(state: SavedState): void {
    mkdirSync(this.folder, { recursive: true, mode: 0o700 })
    chmodSync(this.folder, 0o700)
    const part = `${this.file}.part`
    writeFileSync(part, JSON.stringify(state), { mode: 0o600 })
    renameSync(part, this.file)
  }
}
