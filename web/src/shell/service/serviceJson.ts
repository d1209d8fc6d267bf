// One call of the company's service that answers with its envelope: authFetch (token, sign-out on 401/403, the
// reply's message on other refusals), then the body read as JSON and the envelope checked.
import { authFetch } from './authFetch'
import { unwrapEnvelope, type ServiceEnvelope } from './envelope'

export interface ServiceJsonOptions extends RequestInit {
  /** False for operations without a result: `success` true alone is enough. True unless given. */
  requireData?: boolean
  /** The failure text for a body that is not JSON, where it differs from `fallback`. */
  notJsonText?: string
}

/**
 * The whole envelope of a successful reply, for the few endpoints that put fields beside `data`. Fails with the
 * reply's non-blank `message`, else with `fallback`, when the body is not JSON, `success` is not true or `data`
 * is missing.
 */
export async function serviceEnvelope<T>(
  address: string | URL,
  fallback: string,
  options: ServiceJsonOptions = {},
): Promise<ServiceEnvelope<T> & { data: T }> {
  const { requireData, notJsonText, ...init } = options
  const reply = await authFetch(address, init)
  let body: unknown
  try {
    body = await reply.json()
  } catch {
    throw new Error(notJsonText ?? fallback)
  }
  unwrapEnvelope<T>(body, fallback, { requireData })
  return body as ServiceEnvelope<T> & { data: T }
}

/** The `data` of a successful reply; fails as `serviceEnvelope` does. */
export async function serviceJson<T>(
  address: string | URL,
  fallback: string,
  options: ServiceJsonOptions = {},
): Promise<T> {
  return (await serviceEnvelope<T>(address, fallback, options)).data
}
