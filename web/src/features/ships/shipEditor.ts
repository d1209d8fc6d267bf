// The ship row editor's data (`ShipEditorData`, GET /admin/ships/{id}/editor), its field rules and its calls. The
// forms are drawn from the column descriptions the service sends; only editable columns the user changed are sent.
import { errorText } from '@/lib/errorText'
import { parseServiceTime } from '@/lib/serviceTime'
import { segment, shipApiJson } from './shipClient'
import { hullTypeName } from './shipInfo'

export interface EditorColumn {
  name: string
  data_type: string
  column_type: string
  editable: boolean
  default_value?: string | number | null
}

export type EditorRow = Record<string, unknown>

export interface EditorEntity {
  columns: EditorColumn[]
  rows: EditorRow[]
  primaryKey: string
  allowInsert?: boolean
  allowDelete?: boolean
}

export interface EditorAuditEntry {
  id: number | string
  changed_at: string
  changed_by_name: string | null
  action: string
  column_name: string
  old_value: string | null
  new_value: string | null
}

export type EditableEntityName = 'general' | 'position' | 'po'
export const EDITABLE_ENTITIES: readonly EditableEntityName[] = ['general', 'position', 'po']

export interface ShipEditorData {
  shipId: number
  entities: Record<EditableEntityName | 'nameChanges', EditorEntity>
  audit?: EditorAuditEntry[]
}

/** Working copies: per entity, a copy of every row under its key. */
export type WorkingCopies = Record<EditableEntityName, Record<string, EditorRow>>

export const LOAD_FAILED = 'Kunne ikke hente redigeringsdata.'
export const PAGE_LOAD_FAILED = 'Kunne ikke hente redigeringssiden.'
export const SAVE_FAILED = 'Kunne ikke lagre raden.'
export const INSERT_FAILED = 'Kunne ikke legge til PO-raden.'
export const INSERT_FAILED_ALERT = 'Kunne ikke legge til raden.'
export const DELETE_FAILED = 'Kunne ikke slette raden.'
export const STATUS_FAILED = 'Kunne ikke endre status.'

/** The route's `shipId` as a whole number, or null: such an id sends nothing. */
export function editorShipId(raw: unknown): number | null {
  const text = Array.isArray(raw) ? raw[0] : raw
  return typeof text === 'string' && /^[1-9]\d{0,15}$/.test(text) ? Number(text) : null
}

const editorPath = (shipId: number) => `/admin/ships/${segment(shipId)}/editor`

export const fetchEditor = (shipId: number) =>
  shipApiJson<ShipEditorData>(editorPath(shipId), LOAD_FAILED, { requireData: true })

export const patchEditorRow = (shipId: number, entity: EditableEntityName, key: string, changes: EditorRow) =>
  shipApiJson<EditorRow>(`${editorPath(shipId)}/${entity}/${segment(key)}`, SAVE_FAILED, {
    method: 'PATCH',
    body: JSON.stringify({ changes }),
    requireData: true,
  })

export const postPoRow = (shipId: number, values: EditorRow) =>
  shipApiJson<unknown>(`${editorPath(shipId)}/po`, INSERT_FAILED, { method: 'POST', body: JSON.stringify({ values }) })

export const deletePoRowRequest = (shipId: number, key: string) =>
  shipApiJson<unknown>(`${editorPath(shipId)}/po/${segment(key)}`, DELETE_FAILED, { method: 'DELETE' })

export const patchNameChangeStatus = (shipId: number, key: string, status: 'approved' | 'flagged') =>
  shipApiJson<unknown>(`${editorPath(shipId)}/name-changes/${segment(key)}/status`, STATUS_FAILED, {
    method: 'PATCH',
    body: JSON.stringify({ status }),
  })

/** The failure text of an editor action: the error's own, else the action's fallback. */
export const actionError = (error: unknown, fallback: string) => errorText(error, fallback)

/** A row's key: its primary-key value as text. */
export const rowKey = (entity: EditorEntity, row: EditorRow) => String(row[entity.primaryKey] ?? '')

export function workingCopiesOf(data: ShipEditorData): WorkingCopies {
  const copies = { general: {}, position: {}, po: {} } as WorkingCopies
  for (const name of EDITABLE_ENTITIES) {
    const entity = data.entities[name]
    for (const row of entity?.rows ?? []) copies[name][rowKey(entity, row)] = { ...row }
  }
  return copies
}

/** The new sales-order row's starting values: every editable `po` column. */
export function newPoRowDefaults(entity: EditorEntity | undefined): EditorRow {
  const values: EditorRow = {}
  for (const column of entity?.columns ?? []) {
    if (!column.editable) continue
    const given = column.default_value
    if (column.name === 'status') values.status = given === 'active' || given === 'inactive' ? given : 'active'
    else values[column.name] = typeof given === 'string' || typeof given === 'number' ? given : ''
  }
  return values
}

/** The value a field shows: "" for null or missing, 1/0 for true/false, JSON for anything else not text or number. */
export function fieldValue(value: unknown): string | number {
  if (value === null || value === undefined) return ''
  if (typeof value === 'string' || typeof value === 'number') return value
  if (typeof value === 'boolean') return value ? 1 : 0
  return JSON.stringify(value)
}

export const isYesNo = (column: EditorColumn) => column.data_type === 'tinyint' && column.column_type === 'tinyint(1)'
const LONG_TEXT = new Set(['tinytext', 'mediumtext', 'longtext', 'json'])
export const isLongText = (column: EditorColumn) => LONG_TEXT.has(column.data_type)

const NUMBER_TYPES = new Set([
  'tinyint',
  'smallint',
  'mediumint',
  'int',
  'integer',
  'bigint',
  'decimal',
  'numeric',
  'float',
  'double',
])

export function inputTypeFor(column: EditorColumn): 'number' | 'date' | 'datetime-local' | 'text' {
  if (NUMBER_TYPES.has(column.data_type)) return 'number'
  if (column.data_type === 'date') return 'date'
  if (column.data_type === 'datetime' || column.data_type === 'timestamp') return 'datetime-local'
  return 'text'
}

export function displayValue(value: unknown): string {
  if (value === null || value === undefined || value === '') return 'NULL'
  if (typeof value === 'object') return JSON.stringify(value)
  return String(value)
}

/** The general record's display: `zelmo` as "Ja"/"Nei", `hull` by its type name, the rest by `displayValue`. */
export function generalDisplay(column: string, value: unknown): string {
  if (column === 'zelmo') {
    if (value === null || value === undefined || value === '') return 'NULL'
    return Number(value) === 1 && typeof value !== 'object' ? 'Ja' : 'Nei'
  }
  if (column === 'hull') {
    if (value === null || value === undefined || value === '') return 'NULL'
    return hullTypeName(value) ?? displayValue(value)
  }
  return displayValue(value)
}

const mediumDateTime = new Intl.DateTimeFormat('nb-NO', { dateStyle: 'medium', timeStyle: 'short' })

/** A date-time text in the nb-NO medium date and short time style; an unreadable text as it came. */
export function editorDateTime(text: string): string {
  const time = parseServiceTime(text)
  return time === null ? text : mediumDateTime.format(time)
}

/** The sales-order table's display: a non-empty `timestamp` as a date and time, the rest by `displayValue`. */
export function poDisplay(column: string, value: unknown): string {
  if (column === 'timestamp' && typeof value === 'string' && value !== '') return editorDateTime(value)
  return displayValue(value)
}

const asText = (value: unknown) => (value === null || value === undefined ? '' : String(value))

/** The editable columns whose working value differs, as text, from the loaded one, with the working values. */
export function rowChanges(entity: EditorEntity, loaded: EditorRow, working: EditorRow | undefined): EditorRow {
  const changes: EditorRow = {}
  if (!working) return changes
  for (const column of entity.columns) {
    if (!column.editable) continue
    if (asText(loaded[column.name]) !== asText(working[column.name])) changes[column.name] = working[column.name]
  }
  return changes
}

export const hasChanges = (changes: EditorRow) => Object.keys(changes).length > 0

/**
 * Fresh working copies after a reload that keep the user's unsaved edits: every row still present that was changed
 * before (other than `except`, the row the service just saved) gets its changed fields back on top of the new copy.
 */
export function carryOverEdits(
  before: ShipEditorData | null,
  oldCopies: WorkingCopies,
  fresh: ShipEditorData,
  except?: { entity: EditableEntityName; key: string },
): WorkingCopies {
  const copies = workingCopiesOf(fresh)
  if (!before) return copies
  for (const name of EDITABLE_ENTITIES) {
    const oldEntity = before.entities[name]
    const newEntity = fresh.entities[name]
    if (!oldEntity || !newEntity) continue
    for (const row of oldEntity.rows ?? []) {
      const key = rowKey(oldEntity, row)
      if (except && except.entity === name && except.key === key) continue
      const target = copies[name][key]
      if (!target) continue
      Object.assign(target, rowChanges(oldEntity, row, oldCopies[name][key]))
    }
  }
  return copies
}

/** The shown name of a name-change row: "old → new" when both are present, else the first present name. */
export function nameChangeLabel(row: EditorRow): { old?: string; new?: string; single?: string } {
  const present = (value: unknown) => value !== null && value !== undefined && value !== ''
  const oldName = present(row.old_name) ? row.old_name : row.previous_name
  const newName = present(row.new_name) ? row.new_name : row.name
  if (present(oldName) && present(newName)) return { old: displayValue(oldName), new: displayValue(newName) }
  const first = [row.old_name, row.previous_name, row.new_name, row.name].find(present)
  return { single: displayValue(first) }
}

export const PO_HIDDEN = new Set(['product_info', 'id', 'ship_id', 'added_by'])
export const PO_LABELS: Readonly<Record<string, string>> = {
  added_by_name: 'Lagt til av',
  po: 'PO',
  customer: 'Kunde',
  product: 'Produkt',
  comment: 'Kommentar',
  timestamp: 'Tidspunkt',
  status: 'Status',
}
