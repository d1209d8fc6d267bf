// The elementary data types of the PLC reference table: size and value range, and the category each belongs to.

export interface PlcDataType {
  dataType: string
  numberOfBytes: number
  range: string
}

// In table order, which also breaks every tie of the sort. BOOL takes two bytes.
export const plcDataTypes: readonly PlcDataType[] = [
  { dataType: 'BOOL', numberOfBytes: 2, range: '0 eller 1' },
  { dataType: 'BYTE', numberOfBytes: 1, range: '16#00 til FF' },
  { dataType: 'WORD', numberOfBytes: 2, range: '16#0000 til FFFF' },
  { dataType: 'DWORD', numberOfBytes: 4, range: '16#00000000 til FFFFFFFF' },
  { dataType: 'LWORD', numberOfBytes: 8, range: '16#0000000000000000 til FFFFFFFFFFFFFFFF' },
  { dataType: 'SINT', numberOfBytes: 1, range: '-128 til +127' },
  { dataType: 'INT', numberOfBytes: 2, range: '-32768 til +32767' },
  { dataType: 'DINT', numberOfBytes: 4, range: '-2147483648 til +2147483647' },
  { dataType: 'LINT', numberOfBytes: 8, range: '-9223372036854775808 til +9223372036854775807' },
  { dataType: 'USINT', numberOfBytes: 1, range: '0 til +255' },
  { dataType: 'UINT', numberOfBytes: 2, range: '0 til +65535' },
  { dataType: 'UDINT', numberOfBytes: 4, range: '0 til +4294967295' },
  { dataType: 'ULINT', numberOfBytes: 8, range: '0 til +18446744073709551615' },
  { dataType: 'REAL', numberOfBytes: 4, range: '-3.40282347e+38 til 3.40282347e+38' },
  { dataType: 'LREAL', numberOfBytes: 8, range: '-1.797693134862315e+308 til 1.797693134862315e+308' },
]

/** The columns the search looks in: neither the category label nor the unit word is searched. */
export const dataTypeSearchColumns: readonly (keyof PlcDataType)[] = ['dataType', 'numberOfBytes', 'range']

export interface DataTypeCategory {
  /** The text under the type's name. */
  label: string
  /** The footer's legend entry; none for a type outside the known categories. */
  legend: string | null
  /** The colour of the marker bar and the name; null leaves them in the muted and the normal text colour. */
  colour: string | null
}

const categories: readonly { types: readonly string[]; label: string; legend: string; colour: string }[] = [
  { types: ['BOOL'], label: 'Boolean', legend: 'BOOL', colour: '#29c269' },
  { types: ['BYTE', 'WORD', 'DWORD', 'LWORD'], label: 'Bitstreng', legend: 'Bitstreng', colour: '#23b6e7' },
  { types: ['SINT', 'INT', 'DINT', 'LINT'], label: 'Signert heltall', legend: 'Signert', colour: '#f2952c' },
  { types: ['USINT', 'UINT', 'UDINT', 'ULINT'], label: 'Usignert heltall', legend: 'Usignert', colour: '#a669e2' },
  { types: ['REAL', 'LREAL'], label: 'Desimal/flyttall', legend: 'Flyttall', colour: 'hsl(var(--warning))' },
]

/** The category of a type name, matched exactly (case included). */
export function dataTypeCategory(dataType: string): DataTypeCategory {
  const found = categories.find((category) => category.types.includes(dataType))
  if (!found) return { label: 'Datatype', legend: null, colour: null }
  return { label: found.label, legend: found.legend, colour: found.colour }
}

/** The legend of the footer, in category order. */
export const dataTypeLegend: readonly { legend: string; colour: string }[] = categories.map(({ legend, colour }) => ({
  legend,
  colour,
}))

/** "1 byte", "2 bytes": the unit word after a size. */
export function byteUnit(count: number): string {
  return count === 1 ? 'byte' : 'bytes'
}
