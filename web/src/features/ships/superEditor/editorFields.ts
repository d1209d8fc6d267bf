// How the super editor's fields read and write a row's values: typed text stays text, a choice from a yes/no or
// hull list becomes a number, and date fields show what they can of the service's "YYYY-MM-DD HH:MM:SS".
import { fieldValue, inputTypeFor, type EditorColumn, type EditorRow } from '../shipEditor'

export const HULL_CHOICES = [
  { value: 0, label: 'Lekter' },
  { value: 1, label: 'Enskrog' },
  { value: 2, label: 'Katamaran' },
  { value: 3, label: 'Trimaran' },
]
export const YES_NO = [
  { value: 1, label: 'Ja' },
  { value: 0, label: 'Nei' },
]

/** A typed value is kept as the field's text. */
export function typed(target: EditorRow, column: string, event: Event) {
  target[column] = (event.target as HTMLInputElement | HTMLTextAreaElement).value
}

/** A choice from a yes/no or hull list is kept as a number, or as the empty text when emptied. */
export function chosen(target: EditorRow, column: string, event: Event) {
  const value = (event.target as HTMLSelectElement).value
  target[column] = value === '' ? '' : Number(value)
}

/** What a date or date-time field can show of the service's text ("YYYY-MM-DD HH:MM:SS"). */
export function inputValue(column: EditorColumn, value: unknown): string | number {
  const shown = fieldValue(value)
  const type = inputTypeFor(column)
  if (typeof shown === 'string' && type === 'datetime-local' && /^\d{4}-\d\d-\d\d[ T]\d\d:\d\d/.test(shown))
    return shown.slice(0, 16).replace(' ', 'T')
  if (typeof shown === 'string' && type === 'date' && /^\d{4}-\d\d-\d\d/.test(shown)) return shown.slice(0, 10)
  return shown
}

/** The value of a list: the field's value as text, "" for none. */
export function selectValue(value: unknown): string {
  const shown = fieldValue(value)
  return shown === '' ? '' : String(shown)
}
