import { describe, expect, it } from 'vitest'
import {
  carryOverEdits,
  displayValue,
  editorShipId,
  generalDisplay,
  inputTypeFor,
  isLongText,
  nameChangeLabel,
  newPoRowDefaults,
  poDisplay,
  rowChanges,
  workingCopiesOf,
  type EditorColumn,
  type EditorEntity,
  type ShipEditorData,
} from '@/features/ships/shipEditor'

const col = (name: string, data_type = 'varchar', extra: Partial<EditorColumn> = {}): EditorColumn => ({
  name,
  data_type,
  column_type: data_type,
  editable: true,
  ...extra,
})

const general: EditorEntity = {
  columns: [
    col('ship_id', 'int', { editable: false }),
    col('name'),
    col('hull', 'tinyint', { column_type: 'tinyint(4)' }),
    col('ship_length', 'decimal'),
    col('notes', 'mediumtext'),
  ],
  rows: [{ ship_id: 9, name: 'Havørn', hull: null, ship_length: 12.5, notes: null }],
  primaryKey: 'ship_id',
}

describe('rowChanges', () => {
  const loaded = general.rows[0]
  it.each([
    ['nothing typed', {}, {}],
    ['null and "" are equal', { notes: '' }, {}],
    ['an old value typed back', { name: 'Havørn' }, {}],
    ['12.5 against 12.50', { ship_length: '12.50' }, { ship_length: '12.50' }],
    ['12.5 against "12.5"', { ship_length: '12.5' }, {}],
    ['a hull choice', { hull: 2 }, { hull: 2 }],
    ['a column that is not editable', { ship_id: 10 }, {}],
  ])('%s', (_, edit, changes) => {
    expect(rowChanges(general, loaded, { ...loaded, ...edit })).toEqual(changes)
  })
})

describe('the new sales-order row', () => {
  it('starts from the editable columns’ defaults', () => {
    const po: EditorEntity = {
      columns: [
        col('id', 'int', { editable: false, default_value: 5 }),
        col('po', 'varchar', { default_value: null }),
        col('customer', 'varchar', { default_value: 'Kunde AS' }),
        col('qty', 'int', { default_value: 3 }),
        col('status', 'enum', { default_value: 'inactive' }),
      ],
      rows: [],
      primaryKey: 'id',
    }
    expect(newPoRowDefaults(po)).toEqual({ po: '', customer: 'Kunde AS', qty: 3, status: 'inactive' })
    po.columns[4].default_value = 'archived'
    expect(newPoRowDefaults(po).status).toBe('active')
    po.columns[4].default_value = null
    expect(newPoRowDefaults(po).status).toBe('active')
  })
})

describe('the reload after a change', () => {
  const po: EditorEntity = {
    columns: [col('id', 'int', { editable: false }), col('po'), col('comment', 'text')],
    rows: [
      { id: 1, po: 'PO-1', comment: null },
      { id: 2, po: 'PO-2', comment: 'gammel' },
      { id: 3, po: 'PO-3', comment: null },
    ],
    primaryKey: 'id',
  }
  const data = (poRows: EditorEntity['rows'], name = 'Havørn'): ShipEditorData => ({
    shipId: 9,
    entities: {
      general: { ...general, rows: [{ ...general.rows[0], name }] },
      position: { columns: [], rows: [], primaryKey: 'ship_id' },
      po: { ...po, rows: poRows },
      nameChanges: { columns: [], rows: [], primaryKey: 'id' },
    },
    audit: [],
  })

  it('keeps unsaved edits of other rows and takes the service’s values for the saved row and for deleted rows', () => {
    const before = data(po.rows)
    const copies = workingCopiesOf(before)
    copies.po['1'].po = 'PO-1 lagret'
    copies.po['2'].comment = 'ulagret'
    copies.po['3'].po = 'slettes'
    copies.general['9'].name = 'Ny Havørn'
    const fresh = data(
      [
        { id: 1, po: 'PO-1 lagret', comment: null },
        { id: 2, po: 'PO-2', comment: 'gammel' },
      ],
      'Havørn',
    )
    const kept = carryOverEdits(before, copies, fresh, { entity: 'po', key: '1' })
    expect(kept.po).toEqual({
      '1': { id: 1, po: 'PO-1 lagret', comment: null },
      '2': { id: 2, po: 'PO-2', comment: 'ulagret' },
    })
    expect(kept.general['9'].name).toBe('Ny Havørn')
    expect(rowChanges(fresh.entities.po, fresh.entities.po.rows[1], kept.po['2'])).toEqual({ comment: 'ulagret' })
  })
})

describe('field kinds and displays', () => {
  it.each([
    ['int', 'number'],
    ['decimal', 'number'],
    ['double', 'number'],
    ['date', 'date'],
    ['datetime', 'datetime-local'],
    ['timestamp', 'datetime-local'],
    ['varchar', 'text'],
    ['text', 'text'],
  ])('%s gets a %s field', (type, input) => expect(inputTypeFor(col('x', type))).toBe(input))

  it('gives long texts a text area, but not text', () => {
    expect(['text', 'mediumtext', 'longtext', 'tinytext', 'json'].map((t) => isLongText(col('x', t)))).toEqual([
      false,
      true,
      true,
      true,
      true,
    ])
  })

  it.each([
    ['hull', null, 'NULL'],
    ['hull', '', 'NULL'],
    ['hull', 2, 'Katamaran'],
    ['hull', '0', 'Lekter'],
    ['hull', 9, '9'],
    ['zelmo', null, 'NULL'],
    ['zelmo', 1, 'Ja'],
    ['zelmo', '1', 'Ja'],
    ['zelmo', 0, 'Nei'],
    ['zelmo', 'ja', 'Nei'],
    ['name', { a: 1 }, '{"a":1}'],
    ['name', false, 'false'],
  ])('the general record shows %s = %j as %j', (column, value, text) =>
    expect(generalDisplay(column, value)).toBe(text),
  )

  it('shows sales-order times in the nb-NO medium style and unreadable ones as they came', () => {
    const when = new Date(2026, 11, 16, 9, 30)
    expect(poDisplay('timestamp', '2026-12-16 09:30:00')).toBe(
      new Intl.DateTimeFormat('nb-NO', { dateStyle: 'medium', timeStyle: 'short' }).format(when),
    )
    expect(poDisplay('timestamp', 'snart')).toBe('snart')
    expect(poDisplay('timestamp', '')).toBe('NULL')
    expect(displayValue(0)).toBe('0')
  })

  it.each([
    [
      { old_name: 'A', new_name: 'B' },
      { old: 'A', new: 'B' },
    ],
    [
      { previous_name: 'A', name: 'B' },
      { old: 'A', new: 'B' },
    ],
    [{ previous_name: 'Bare gammel' }, { single: 'Bare gammel' }],
    [{ name: 'Bare ny' }, { single: 'Bare ny' }],
  ])('a name change %j reads %j', (row, label) => expect(nameChangeLabel(row)).toEqual(label))
})

describe('the route’s ship id', () => {
  it.each([
    ['12', 12],
    ['0', null],
    ['12abc', null],
    ['1e3', null],
    ['', null],
    [undefined, null],
    [['7'], 7],
  ])('%j reads as %j', (raw, id) => expect(editorShipId(raw)).toBe(id))
})
