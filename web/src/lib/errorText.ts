// The text a page shows for a failure. The host's commands reject with their error text; the service calls and
// the page's own code fail with an Error whose message is already worded for the user.

/** The host's text or the Error's message when it holds more than blanks, else `fallback`. */
export function errorText(error: unknown, fallback: string): string {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : ''
  return text.trim() !== '' ? text : fallback
}
