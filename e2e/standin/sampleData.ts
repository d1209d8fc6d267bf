// The sample users that `scripts/run` starts the stand-in with.
import type { NewUser } from './users'

export const sampleUsers: NewUser[] = [
  { email: 'ola.nordmann@zelmo.no', password: 'zelmo-demo', name: 'Ola Nordmann' },
  { email: 'kari.admin@zelmo.no', password: 'zelmo-admin', name: 'Kari Admin', admin: true },
]
