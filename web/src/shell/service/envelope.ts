// The service's reply envelope {success, message?, data?} and the texts a failed reply shows.

export interface ServiceEnvelope<T = unknown> {
  success?: unknown
  message?: unknown
  data?: T
  [extra: string]: unknown
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value)
}

/** The value's `message` when it is a text with something other than blanks in it, unchanged; else none. */
export function usableMessage(value: unknown): string | null {
  if (!isObject(value)) return null
  const message = value.message
  return typeof message === 'string' && message.trim() !== '' ? message : null
}

/**
 * Accepts an envelope only when `success` is true and, where the operation needs a result, `data` is present;
 * otherwise fails with the envelope's message, else with the operation's own fallback text.
 */
export function unwrapEnvelope<T>(body: unknown, fallback: string, options: { requireData?: boolean } = {}): T {
  const requireData = options.requireData ?? true
  if (isObject(body) && body.success === true && (!requireData || body.data !== undefined)) {
    return body.data as T
  }
  throw new Error(usableMessage(body) ?? fallback)
}

/** Reads an error reply's body and gives the text to show; never fails. */
export async function readErrorMessage(reply: Response, fallback: string): Promise<string> {
  try {
    return usableMessage(await reply.json()) ?? fallback
  } catch {
    return fallback
  }
}
