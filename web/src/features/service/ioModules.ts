// The I/O units of the NX series in the reference table: what each one is, and where its datasheet describes it.
import { IO_DATASHEET_ORIGIN } from './serviceSettings'

export interface IoModule {
  id: number
  model: string
  type: string
  number_of_points: number
  input_output_range: string
  resolution: string | null
  conversion: string | null
  method: string | null
  datasheet: number | null
}

type IoModuleRow = [
  id: number,
  model: string,
  type: string,
  numberOfPoints: number,
  range: string,
  resolution: string | null,
  conversion: string | null,
  method: string | null,
  datasheet: number | null,
]

// In id order, which also breaks every tie of the sort.
const rows: IoModuleRow[] = [
  [1, 'DA2603', 'Analog Output', 2, '-10 to 10 V', '1/8000', '-4000 to 4000', '-', 26],
  [2, 'DA2605', 'Analog Output', 2, '-10 to 10 V', '1/30000', '-15000 to 15000', '-', 27],
  [3, 'DA3603', 'Analog Output', 4, '-10 to 10 V', '1/8000', '-4000 to 4000', '-', 28],
  [4, 'DA3605', 'Analog Output', 4, '-10 to 10 V', '1/30000', '-15000 to 15000', '-', 29],
  [5, 'DA2203', 'Analog Output', 2, '4 to 20 mA', '1/8000', '0 to 8000', '-', 30],
  [6, 'DA2205', 'Analog Output', 2, '4 to 20 mA', '1/30000', '0 to 30000', '-', 32],
  [7, 'DA3203', 'Analog Output', 4, '4 to 20 mA', '1/8000', '0 to 8000', '-', 34],
  [8, 'DA3205', 'Analog Output', 4, '4 to 20 mA', '1/30000', '0 to 30000', '-', 36],
  [9, 'AD2603', 'Analog Input', 2, '-10 to 10 V', '1/8000', '-4000 to 4000', 'Single-ended', 8],
  [10, 'AD2604', 'Analog Input', 2, '-10 to 10 V', '1/8000', '-4000 to 4000', 'Differential', 9],
  [11, 'AD2608', 'Analog Input', 2, '-10 to 10 V', '1/30000', '-15000 to 15000', 'Differential', 10],
  [12, 'AD3603', 'Analog Input', 4, '-10 to 10 V', '1/8000', '-4000 to 4000', 'Single-ended', 11],
  [13, 'AD3604', 'Analog Input', 4, '-10 to 10 V', '1/8000', '-4000 to 4000', 'Differential', 12],
  [14, 'AD3608', 'Analog Input', 4, '-10 to 10 V', '1/30000', '-15000 to 15000', 'Differential', 13],
  [15, 'AD4603', 'Analog Input', 8, '-10 to 10 V', '1/8000', '-4000 to 4000', 'Single-ended', 14],
  [16, 'AD4604', 'Analog Input', 8, '-10 to 10 V', '1/8000', '-4000 to 4000', 'Differential', 15],
  [17, 'AD4608', 'Analog Input', 8, '-10 to 10 V', '1/30000', '-15000 to 15000', 'Differential', 16],
  [18, 'AD2203', 'Analog Input', 2, '4 to 20 mA', '1/8000', '0 to 8000', 'Single-ended', 17],
  [19, 'AD2204', 'Analog Input', 2, '4 to 20 mA', '1/8000', '0 to 8000', 'Differential', 18],
  [20, 'AD2208', 'Analog Input', 2, '4 to 20 mA', '1/30000', '0 to 30000', 'Differential', 19],
  [21, 'AD3203', 'Analog Input', 4, '4 to 20 mA', '1/8000', '0 to 8000', 'Single-ended', 20],
  [22, 'AD3204', 'Analog Input', 4, '4 to 20 mA', '1/8000', '0 to 8000', 'Differential', 21],
  [23, 'AD3208', 'Analog Input', 4, '4 to 20 mA', '1/30000', '0 to 30000', 'Differential', 22],
  [24, 'AD4203', 'Analog Input', 8, '4 to 20 mA', '1/8000', '0 to 8000', 'Single-ended', 23],
  [25, 'AD4204', 'Analog Input', 8, '4 to 20 mA', '1/8000', '0 to 8000', 'Differential', 24],
  [26, 'AD4208', 'Analog Input', 8, '4 to 20 mA', '1/30000', '0 to 30000', 'Differential', 25],
  [27, 'ID3343', 'Digital Input', 4, '24 VDC - NPN', null, null, null, null],
  [28, 'ID3443', 'Digital Input', 4, '24 VDC - PNP', null, null, null, null],
  [29, 'ID4342', 'Digital Input', 8, '24 VDC - NPN', null, null, null, null],
  [30, 'ID4442', 'Digital Input', 8, '24 VDC - PNP', null, null, null, null],
  [31, 'ID5342', 'Digital Input', 16, '24 VDC - NPN', null, null, null, null],
  [32, 'ID5442', 'Digital Input', 16, '24 VDC - PNP', null, null, null, null],
  [33, 'ID6342', 'Digital Input', 16, '24 VDC - NPN', null, null, null, null],
  [34, 'ID6442', 'Digital Input', 16, '24 VDC - PNP', null, null, null, null],
  [35, 'OD5256', 'Digital Output', 16, '24 VDC - NPN', null, null, null, null],
]

export const ioModules: readonly IoModule[] = rows.map(
  ([id, model, type, number_of_points, input_output_range, resolution, conversion, method, datasheet]) => ({
    id,
    model,
    type,
    number_of_points,
    input_output_range,
    resolution,
    conversion,
    method,
    datasheet,
  }),
)

/** The columns the search looks in; the datasheet page is not searched. */
export const ioSearchColumns: readonly Exclude<keyof IoModule, 'id' | 'datasheet'>[] = [
  'model',
  'type',
  'number_of_points',
  'input_output_range',
  'resolution',
  'conversion',
  'method',
]

export type ModuleDirection = 'input' | 'output' | 'none'

/** Output when the type names an output, else input when it names an input, else no direction. */
export function moduleDirection(type: string | null | undefined): ModuleDirection {
  const lower = (type ?? '').toLowerCase()
  if (lower.includes('output')) return 'output'
  if (lower.includes('input')) return 'input'
  return 'none'
}

export interface DirectionColours {
  bar: string
  badgeText: string
  badgeBorder: string
  badgeBackground: string
  model: string
}

export const directionColours: Readonly<Record<ModuleDirection, DirectionColours>> = {
  input: {
    bar: '#f68828',
    badgeText: '#f68828',
    badgeBorder: '#f688284d',
    badgeBackground: '#f6882814',
    model: '#b15302',
  },
  output: {
    bar: 'hsl(var(--warning))',
    badgeText: 'hsl(var(--warning))',
    badgeBorder: 'hsl(var(--warning) / 0.3)',
    badgeBackground: 'hsl(var(--warning) / 0.08)',
    model: '#c6c918',
  },
  none: {
    bar: 'hsl(var(--muted-foreground))',
    badgeText: 'hsl(var(--muted-foreground))',
    badgeBorder: 'hsl(var(--border))',
    badgeBackground: 'hsl(var(--muted))',
    model: 'hsl(var(--primary))',
  },
}

const DATASHEET_PATH = '/downloads/latest/datasheet/en/nx-series_analog_i_o_unit_-_nx-ad_da_datasheet_en.pdf'

/** The address of the datasheet page that describes a unit. */
export function datasheetAddress(page: number, origin: string = IO_DATASHEET_ORIGIN): string {
  return `${origin}${DATASHEET_PATH}#page=${page}`
}
