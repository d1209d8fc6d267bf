// Sign-in on the sign-in service: a bare {token} or a refusal with {message}, no envelope.
import { HttpError, objectBody } from '../http'
import type { AreaFactory } from '../area'

export const WRONG_LOGIN = 'Feil e-post eller passord.'

export const sessionArea: AreaFactory = ({ users }) => ({
  name: 'session',
  install({ auth }) {
    auth.post('/api/login', (req) => {
      const { email, password } = objectBody(req)
      if (typeof email !== 'string' || typeof password !== 'string' || !email.trim() || !password) {
        throw new HttpError(400, 'E-post og passord må fylles ut.')
      }
      const user = users.checkPassword(email, password)
      if (!user) throw new HttpError(401, WRONG_LOGIN)
      return { status: 200, body: { token: users.issueToken(user) } }
    })
  },
})
