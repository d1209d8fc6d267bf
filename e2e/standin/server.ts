// The stand-in of the company's HTTP service: two loopback listeners (sign-in and main API), optionally a third on
// HTTPS for the update server, the areas' routes, CORS for the page's origins, and the test-only control endpoints.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http'
import { createServer as createHttpsServer } from 'node:https'
import type { AddressInfo } from 'node:net'
import { applyCors, HttpError, parseJsonBody, readBody, refusal, sendReply, type StandinRequest } from './http'
import { Router } from './router'
import { TokenIssuer } from './tokens'
import { UserStore, type NewUser } from './users'
import type { AreaFactory } from './area'
import { standardAreas } from './areas'
import { installTestControl, secretGuard, type RecordedRequest } from './testControl'
import { StandinDataFile } from './dataFile'

export interface StandinOptions {
  host?: string
  authPort: number
  apiPort: number
  /** Enables "/__test/" with this secret; without one those endpoints do not exist. */
  testSecret?: string
  /** Users present at start (added to saved ones that lack them) and after each reset. */
  users?: NewUser[]
  /**
   * The stand-in's data folder: its signing key, users and sign-ins are kept there and taken up again at the next
   * start, so a restart signs nobody out. Without one everything lives in memory only.
   */
  dataDir?: string
  /** Areas beyond the standard ones (tests of the stand-in itself). */
  areas?: AreaFactory[]
  /** The update server's HTTPS listener; without it the update endpoint does not exist. */
  update?: UpdateListenerOptions
}

export interface UpdateListenerOptions {
  port: number
  /** PEM certificate and key; the certificate must name the listening address (IP:127.0.0.1). */
  cert: string | Buffer
  key: string | Buffer
}

export interface RunningStandin {
  authBase: string
  apiBase: string
  /** "https://127.0.0.1:<port>" when the update listener runs, else undefined. */
  updateOrigin?: string
  users: UserStore
  close(): Promise<void>
}

const MAX_RECORDED_REQUESTS = 5000

export async function startStandin(options: StandinOptions): Promise<RunningStandin> {
  const host = options.host ?? '127.0.0.1'
  const dataFile = options.dataDir ? new StandinDataFile(options.dataDir) : null
  const saved = dataFile?.load() ?? null
  const tokens = new TokenIssuer(saved ? Buffer.from(saved.signingKey, 'base64') : undefined)
  let loading = true
  const save = () => {
    if (dataFile && !loading)
      dataFile.save({ version: 1, signingKey: tokens.secret.toString('base64'), ...users.saved() })
  }
  const users = new UserStore(tokens, save)
  const routes = { auth: new Router(), api: new Router(), update: new Router() }
  let updateOrigin = ''
  const testGuard = options.testSecret ? secretGuard(options.testSecret) : null
  const areas = [...standardAreas, ...(options.areas ?? [])].map((factory) =>
    factory({ users, updateOrigin: () => updateOrigin, testGuard }),
  )
  for (const area of areas) area.install(routes)
  const requests: RecordedRequest[] = []

  const seedAreas = () => {
    for (const area of areas) area.reset?.()
  }
  const reset = () => {
    users.reset()
    for (const user of options.users ?? []) users.add(user)
    seedAreas()
    requests.length = 0
  }
  // Only users and sign-ins are kept across restarts: the areas' sample data is seeded at every start.
  if (saved) {
    users.restore(saved)
    for (const user of options.users ?? []) if (!users.find(user.email)) users.add(user)
    seedAreas()
  } else {
    reset()
  }
  loading = false
  save()
  if (testGuard) installTestControl(routes.api, testGuard, users, areas, requests, reset)

  const handle =
    (port: RecordedRequest['port'], router: Router) => async (req: IncomingMessage, res: ServerResponse) => {
      const url = new URL(req.url ?? '/', 'http://standin')
      const method = req.method ?? 'GET'
      applyCors(req, res)
      if (!url.pathname.startsWith('/__test/')) {
        requests.push({
          port,
          method,
          path: url.pathname + url.search,
          origin: req.headers.origin ?? null,
          bearer: !!req.headers.authorization,
        })
        if (requests.length > MAX_RECORDED_REQUESTS) requests.shift()
      }
      if (method === 'OPTIONS') return void res.writeHead(204).end()
      try {
        const found = router.match(method, url.pathname)
        if (!found) throw new HttpError(404, 'Fant ikke ressursen.')
        const rawBody = found.options.ownBody ? Buffer.alloc(0) : await readBody(req, found.options.maxBodyBytes)
        const request: StandinRequest = {
          method,
          path: url.pathname,
          query: url.searchParams,
          params: found.params,
          headers: req.headers,
          body: parseJsonBody(req, rawBody),
          rawBody,
          incoming: req,
        }
        await sendReply(res, await found.handler(request))
      } catch (error) {
        if (error instanceof HttpError) return sendReply(res, refusal(error.status, error.message))
        console.error('[standin]', error)
        sendReply(res, refusal(500, 'Intern feil i tjenesten.'))
      }
    }

  const listen = (server: Server, port: number) =>
    new Promise<number>((resolve, reject) => {
      // Idle connections stay open until the client ends them (or the stand-in closes): a client that reuses one
      // just as a busy machine's server would have timed it out gets "other side closed" instead of a reply.
      server.keepAliveTimeout = 0
      server.once('error', reject)
      server.listen(port, host, () => resolve((server.address() as AddressInfo).port))
    })
  const authServer = createServer(handle('auth', routes.auth))
  const apiServer = createServer(handle('api', routes.api))
  const authPort = await listen(authServer, options.authPort)
  const apiPort = await listen(apiServer, options.apiPort).catch(async (error) => {
    authServer.close()
    throw error
  })
  const servers: Server[] = [authServer, apiServer]
  if (options.update) {
    const { cert, key, port } = options.update
    const updateServer = createHttpsServer({ cert, key }, handle('update', routes.update))
    const updatePort = await listen(updateServer, port).catch(async (error) => {
      authServer.close()
      apiServer.close()
      throw error
    })
    servers.push(updateServer)
    updateOrigin = `https://${host}:${updatePort}`
  }
  const close = (server: Server) =>
    new Promise<void>((resolve) => {
      server.close(() => resolve())
      server.closeAllConnections()
    })

  return {
    authBase: `http://${host}:${authPort}/api`,
    apiBase: `http://${host}:${apiPort}/api`,
    updateOrigin: updateOrigin || undefined,
    users,
    close: async () => {
      await Promise.all(servers.map(close))
    },
  }
}
