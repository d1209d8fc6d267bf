// A small router: method plus a path pattern whose ":name" segments become parameters.
import type { Reply, StandinRequest } from './http'

export type Handler = (req: StandinRequest) => Reply | Promise<Reply>

export interface RouteOptions {
  /** The largest body the route takes (uploads); MAX_BODY_BYTES unless given. */
  maxBodyBytes?: number
  /** The handler reads the body itself from `req.incoming`; `rawBody` stays empty. */
  ownBody?: boolean
}

interface Route {
  method: string
  segments: string[]
  handler: Handler
  options: RouteOptions
}

export class Router {
  private readonly routes: Route[] = []

  add(method: string, pattern: string, handler: Handler, options: RouteOptions = {}): this {
    this.routes.push({ method: method.toUpperCase(), segments: pattern.split('/').filter(Boolean), handler, options })
    return this
  }
  get = (pattern: string, handler: Handler, options?: RouteOptions) => this.add('GET', pattern, handler, options)
  post = (pattern: string, handler: Handler, options?: RouteOptions) => this.add('POST', pattern, handler, options)
  put = (pattern: string, handler: Handler, options?: RouteOptions) => this.add('PUT', pattern, handler, options)
  patch = (pattern: string, handler: Handler, options?: RouteOptions) => this.add('PATCH', pattern, handler, options)
  delete = (pattern: string, handler: Handler, options?: RouteOptions) => this.add('DELETE', pattern, handler, options)

  /** The handler and parameters for a request, or null; a parameter that is not valid percent-encoding fails. */
  match(
    method: string,
    path: string,
  ): { handler: Handler; params: Record<string, string>; options: RouteOptions } | null {
    const parts = path.split('/').filter(Boolean)
    for (const route of this.routes) {
      if (route.method !== method || route.segments.length !== parts.length) continue
      const params: Record<string, string> = {}
      const fits = route.segments.every((segment, i) => {
        if (!segment.startsWith(':')) return segment === parts[i]
        try {
          params[segment.slice(1)] = decodeURIComponent(parts[i])
          return true
        } catch {
          return false
        }
      })
      if (fits) return { handler: route.handler, params, options: route.options }
    }
    return null
  }
}
