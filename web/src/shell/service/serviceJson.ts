// One call of the company's service: authFetch (token, sign-out on 401/403, the reply's message on other refusals),
// then the body read as JSON and, for the endpoints that answer with the envelope, the envelope checked. Every page
// reads the service's replies through here.
import { authFetch } from './authFetch'
import { unwrapEnvelope, usableMessage, type ServiceEnvelope } from './envelope'
import { readJsonBody, ServiceTimeoutError } from './replyTimeout'

export interface ServiceBodyOptions extends RequestInit {
  /** The failure text for a body that is not JSON; without it such a body reads as null. */
  notJsonText?: string
  /**
   * For the endpoints that refuse only with an explicit `success: false`: such a reply fails with its message, else
   * with this text. Any other body passes as it came.
   */
  refusedText?: string
}

/** A reply's body read as JSON and given back unchecked, but for the two failures the options name. */
export async function serviceBody(address: string | URL, options: ServiceBodyOptions = {}): Promise<unknown> {
  const { notJsonText, refusedText, ...init } = options
  const reply = await authFetch(address, init)
  let body: unknown = null
  try {
    body = await readJsonBody(reply)
  } catch (error) {
    if (error instanceof ServiceTimeoutError) throw error
    if (notJsonText !== undefined) throw new Error(notJsonText, { cause: error })
  }
  if (refusedText !== undefined && isRefusal(body)) throw new Error(usableMessage(body) ?? refusedText)
  return body
}

const isRefusal = (body: unknown) =>
  typeof body === 'object' && body !== null && (body as { success?: unknown }).success === false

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
  const body = await serviceBody(address, { ...init, notJsonText: notJsonText ?? fallback })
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
