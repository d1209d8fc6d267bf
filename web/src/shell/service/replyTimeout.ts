// A service call that gets no reply must not leave the page waiting for ever. The limit covers the wait for the
// reply to begin; reading its body (downloads, streams) is not limited. A caller that passes its own abort
// signal chooses its own limit.

export const SERVICE_REPLY_TIMEOUT_MS = 30_000
export const SERVICE_TIMEOUT_MESSAGE = 'Tjenesten svarte ikke innen 30 sekunder. Prøv igjen.'

export async function fetchWithReplyTimeout(input: string | URL, init: RequestInit = {}): Promise<Response> {
  if (init.signal) return fetch(input, init)
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), SERVICE_REPLY_TIMEOUT_MS)
  try {
    return await fetch(input, { ...init, signal: controller.signal })
  } catch (error) {
    if (controller.signal.aborted) throw new Error(SERVICE_TIMEOUT_MESSAGE, { cause: error })
    throw error
  } finally {
    clearTimeout(timer)
  }
}
