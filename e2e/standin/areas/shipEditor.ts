// The row editor's endpoints (/admin/ships/{id}/editor), for administrators only: the rows of one ship with their
// column descriptions, and PATCH of one row's editable columns, POST and DELETE of sales-order rows, and the status
// of a name change. Every change is written to the ship's change log. Others get 403.
import { HttpError, objectBody, ok, type StandinRequest } from '../http'
import type { AreaFactory } from '../area'
import type { User } from '../users'
import { newRowId, serviceTime, shipRecords, type Row, type ShipRecords } from '../shipRecords'

interface Column {
  name: string
  data_type: string
  column_type: string
  editable: boolean
  default_value: string | number | null
}

const col = (
  name: string,
  columnType: string,
  editable = true,
  defaultValue: string | number | null = null,
): Column => ({
  name,
  data_type: columnType.replace(/\(.*$/, '').replace(/ unsigned$/, ''),
  column_type: columnType,
  editable,
  default_value: defaultValue,
})

const COLUMNS: Record<'general' | 'position' | 'po' | 'nameChanges', Column[]> = {
  general: [
    col('ship_id', 'int(11)', false),
    col('name', 'varchar(255)'),
    col('zelmo', 'tinyint(1)'),
    col('ship_owner', 'varchar(255)'),
    col('build_year', 'int(11)'),
    col('mmsi', 'varchar(20)'),
    col('imo', 'varchar(20)'),
    col('call_sign', 'varchar(20)'),
    col('vpn', 'varchar(64)'),
    col('sdir_id', 'varchar(20)'),
    col('ship_length', 'decimal(6,2)'),
    col('ship_width', 'decimal(6,2)'),
    col('hull', 'tinyint(4)'),
    col('design', 'varchar(255)'),
    col('yard_1', 'varchar(255)'),
    col('build_number_1', 'varchar(64)'),
    col('yard_2', 'varchar(255)'),
    col('build_number_2', 'varchar(64)'),
    col('img_url', 'text'),
    col('notes', 'mediumtext'),
  ],
  position: [
    col('ship_id', 'int(11)', false),
    col('latitude', 'decimal(9,5)'),
    col('longitude', 'decimal(9,5)'),
    col('trueHeading', 'smallint(6)'),
    col('msgtime', 'datetime'),
    col('source', 'varchar(32)'),
  ],
  po: [
    col('id', 'int(11)', false),
    col('ship_id', 'int(11)', false),
    col('po', 'varchar(64)'),
    col('customer', 'varchar(255)'),
    col('product', 'varchar(255)'),
    col('comment', 'text'),
    col('status', "enum('active','inactive')", true, 'active'),
    col('timestamp', 'datetime', false),
    col('added_by', 'int(11)', false),
    col('added_by_name', 'varchar(255)', false),
    col('product_info', 'json', false),
  ],
  nameChanges: [
    col('id', 'int(11)', false),
    col('old_name', 'varchar(255)', false),
    col('new_name', 'varchar(255)', false),
    col('changed_at', 'datetime', false),
    col('status', 'varchar(16)', false),
  ],
}

const MAX_VALUE = 4000

/** A value the service takes for a column: text, a number, or null; anything else or too long is refused. */
function checked(column: string, value: unknown): string | number | null {
  if (value === null || typeof value === 'number') return value
  if (typeof value !== 'string') throw new HttpError(400, `Ugyldig verdi for ${column}.`)
  if (value.length > MAX_VALUE) throw new HttpError(400, `Verdien for ${column} er for lang.`)
  return value
}

/** The changes of editable columns only; an unknown or locked column refuses the whole request. */
function changesOf(columns: Column[], raw: unknown): Row {
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) throw new HttpError(400, 'Endringene mangler.')
  const changes: Row = {}
  for (const [name, value] of Object.entries(raw)) {
    const column = columns.find((c) => c.name === name)
    if (!column || !column.editable) throw new HttpError(400, `Kolonnen ${name} kan ikke endres.`)
    changes[name] = checked(name, value)
  }
  return changes
}

export const shipEditorArea: AreaFactory = ({ users }) => {
  const admin = (req: StandinRequest): { user: User; id: number; records: ShipRecords } => {
    const user = users.requireAdmin(req)
    const id = /^[1-9]\d{0,9}$/.test(req.params.id) ? Number(req.params.id) : 0
    const records = id ? shipRecords(id) : null
    if (!records) throw new HttpError(404, 'Fant ikke fartøyet.')
    return { user, id, records }
  }

  const audit = (records: ShipRecords, user: User, action: string, column: string, from: unknown, to: unknown) =>
    records.audit.unshift({
      id: newRowId(),
      changed_at: serviceTime(Date.now()),
      changed_by_name: user.name,
      action,
      column_name: column,
      old_value: from === null || from === undefined ? null : String(from),
      new_value: to === null || to === undefined ? null : String(to),
    })

  const entity = (name: keyof typeof COLUMNS, rows: Row[], primaryKey: string, po = false) => ({
    columns: COLUMNS[name],
    rows,
    primaryKey,
    allowInsert: po,
    allowDelete: po,
  })

  return {
    name: 'ship-editor',
    install({ api }) {
      const base = '/api/v3/admin/ships/:id/editor'
      api.get(base, (req) => {
        const { id, records } = admin(req)
        return ok({
          shipId: id,
          entities: {
            general: entity('general', [records.general], 'ship_id'),
            position: entity('position', [records.position], 'ship_id'),
            po: entity('po', records.po, 'id', true),
            nameChanges: entity('nameChanges', records.nameChanges, 'id'),
          },
          audit: records.audit,
        })
      })
      api.patch(`${base}/:entity/:key`, (req) => {
        const { user, records } = admin(req)
        const name = req.params.entity
        if (name !== 'general' && name !== 'position' && name !== 'po') throw new HttpError(404, 'Ukjent tabell.')
        const row = name === 'po' ? records.po.find((r) => String(r.id) === req.params.key) : records[name]
        if (!row || (name !== 'po' && String(row.ship_id) !== req.params.key))
          throw new HttpError(404, 'Fant ikke raden.')
        const changes = changesOf(COLUMNS[name], objectBody(req).changes)
        for (const [column, value] of Object.entries(changes)) {
          audit(records, user, 'UPDATE', column, row[column], value)
          row[column] = value
        }
        return ok({ ...row })
      })
      api.post(`${base}/po`, (req) => {
        const { user, id, records } = admin(req)
        const values = changesOf(COLUMNS.po, objectBody(req).values)
        if (values.status !== undefined && values.status !== 'active' && values.status !== 'inactive')
          throw new HttpError(400, 'Ugyldig status.')
        const row: Row = {
          id: newRowId(),
          ship_id: id,
          po: null,
          customer: null,
          product: null,
          comment: null,
          status: 'active',
          ...values,
          timestamp: serviceTime(Date.now()),
          added_by: user.id,
          added_by_name: user.name,
          product_info: null,
        }
        records.po.push(row)
        audit(records, user, 'INSERT', 'po', null, row.po)
        return ok({ id: row.id })
      })
      api.delete(`${base}/po/:key`, (req) => {
        const { user, records } = admin(req)
        const row = records.po.find((r) => String(r.id) === req.params.key)
        if (!row) throw new HttpError(404, 'Fant ikke raden.')
        records.po = records.po.filter((r) => r !== row)
        audit(records, user, 'DELETE', 'po', row.po, null)
        return ok()
      })
      api.patch(`${base}/name-changes/:key/status`, (req) => {
        const { user, records } = admin(req)
        const row = records.nameChanges.find((r) => String(r.id) === req.params.key)
        if (!row) throw new HttpError(404, 'Fant ikke navneendringen.')
        const status = objectBody(req).status
        if (status !== 'approved' && status !== 'flagged') throw new HttpError(400, 'Ugyldig status.')
        audit(records, user, 'UPDATE', 'status', row.status, status)
        row.status = status
        return ok()
      })
    },
  }
}
