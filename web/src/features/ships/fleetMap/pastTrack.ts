// The past track of one ship: the spans the user can ask for (half an hour to 14 days), the playback speeds and
// their step, the request body and the reading of the older API's reply.

/** One reported position of the past track; the service sends them newest first. */
export interface PastTrackPoint {
  latitude?: unknown
  longitude?: unknown
  trueHeading?: unknown
  courseOverGround?: unknown
  msgtime?: unknown
  [field: string]: unknown
}

/** The span choices in hours; the slider moves over their indexes. */
export const TRACK_SPANS_HOURS: readonly number[] = [0.5, 1, 2, 4, 6, 12, 24, 48, 72, 96, 120, 168, 240, 336]
export const START_SPAN_INDEX = 5

export const PLAYBACK_SPEEDS: readonly number[] = [1, 2, 5, 10, 50]
export const START_SPEED = 5

/** The text after "Vis siste": "30 min", "1 time", "12 timer", "1 dag", "14 dager". */
export function formatTrackSpan(hours: number): string {
  if (hours < 1) return `${Math.round(hours * 60)} min`
  if (hours < 24) return `${hours} ${hours === 1 ? 'time' : 'timer'}`
  const days = Math.round(hours / 24)
  return `${days} ${days === 1 ? 'dag' : 'dager'}`
}

/** The whole days that cover the span, as the older API wants them beside the hours. */
export function days(hours: number): number {
  return Math.ceil(hours / 24)
}

/** Milliseconds between two playback steps: 700 ms at 1×, never below 40 ms. */
export function playbackStepMs(speed: number): number {
  return Math.max(40, Math.round(700 / speed))
}

export function pastTrackRequestBody(mmsi: unknown, hours: number): { mmsi: unknown; hours: number; days: number } {
  return { mmsi, hours, days: days(hours) }
}

/** The points of a reply (a list, or an object whose `data` is one) oldest first; anything else gives none. */
export function pastTrackPoints(body: unknown): PastTrackPoint[] {
  const list = Array.isArray(body)
    ? body
    : typeof body === 'object' && body !== null && Array.isArray((body as { data?: unknown }).data)
      ? (body as { data: unknown[] }).data
      : []
  return list
    .filter((point): point is PastTrackPoint => typeof point === 'object' && point !== null && !Array.isArray(point))
    .reverse()
}

/** "Avspilling"'s counter: "2 / 3", or "Ingen punkter". */
export function playbackCounter(index: number, count: number): string {
  return count === 0 ? 'Ingen punkter' : `${index + 1} / ${count}`
}

/** The progress bar's share from 0 to 1; 0 with one point or none. */
export function playbackProgress(index: number, count: number): number {
  return count > 1 ? index / (count - 1) : 0
}

const POINT_TIME = new Intl.DateTimeFormat('nb-NO', {
  day: '2-digit',
  month: '2-digit',
  year: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
})

/** A point's time (milliseconds) as "06.08.26, 07:45", or "–" when there is none. */
export function trackPointTime(time: number | null): string {
  return time === null ? '–' : POINT_TIME.format(time)
}
