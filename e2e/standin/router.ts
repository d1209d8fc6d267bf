// A small router: method plus a path pattern whose ":name" segments become parameters.
import type { Reply, StandinRequest } from './http'

export type Handler = (req: StandinRequest) => Reply | Promise<Reply>

interface Route {
  method: string
  segments: string[]
  handler: Handler
}

export class Router {
  private readonly routes: Route[] = []

  add(method: string, pattern: string, handler: Handler): this {
    this.routes.push({ method: method.toUpperCase(), segments: pattern.split('/').filter(Boolean), handler })
    return this
  }
  get = (pattern: string, handler: Handler) => this.add('GET', pattern, handler)
  post = (pattern: string, handler: Handler) => this.add('POST', pattern, handler)
  put = (pattern: string, handler: Handler) => this.add('PUT', pattern, handler)
  patch = (pattern: string, handler: Handler) => this.add('PATCH', pattern, handler)
  delete = (pattern: string, handler: Handler) => this.add('DELETE', pattern, handler)

  /** The handler and parameters for a request, or null; a parameter that is not valid percent-encoding fails. */
  match(method: string, path: string): { handler: Handler; params: Record<string, string> } | null {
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
      if (fits) return { handler: route.handler, params }
    }
    return null
  }
}
