// Whether the company's service can be reached. A call that cannot reach it fails with a Norwegian text of ours,
// never the browser's own ("Failed to fetch"), and a signed-in user whose service goes away is told so by the main
// layout; the notice goes again with the first call that gets through.
import { readonly, ref } from 'vue'

export const SERVICE_UNREACHABLE_MESSAGE =
  'Fikk ikke kontakt med tjenesten. Sjekk nettverkstilkoblingen, eller prøv igjen om litt.'

const unreachable = ref(false)

export const serviceUnreachable = readonly(unreachable)

/** The reply of a service call; fetch's network failure (a TypeError) becomes our text and raises the notice. */
export async function reachService(call: Promise<Response>): Promise<Response> {
  let reply: Response
  try {
    reply = await call
  } catch (error) {
    if (error instanceof TypeError) {
      unreachable.value = true
      throw new Error(SERVICE_UNREACHABLE_MESSAGE, { cause: error })
    }
    throw error
  }
  unreachable.value = false
  return reply
}
