// The text a page shows for a failure. The host's commands reject with their error text; the service calls and
// the page's own code fail with an Error whose message is already worded for the user.

/** The host's text or the Error's message when it holds more than blanks, else `fallback`. */
export function errorText(error: unknown, fallback: string): string {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : ''
  return text.trim() !== '' ? text : fallback
}

/**
 * A failure told in Norwegian first, with the system's own reason after it (often the library's English): the
 * sentence alone when the reason is empty or says the same.
 */
export function withReason(sentence: string, reason: string): string {
  const text = reason.trim()
  return text === '' || text === sentence ? sentence : `${sentence} Årsak: ${text}`
}
