// The thruster table: which columns a series shows, and which rows a search leaves.
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'
import { NOT_GIVEN, type ThrusterModel, type ThrusterSeries } from './thrusterData'

/** Every stored field in stored order: the search joins them in this order. */
export const thrusterFields = [
  'device',
  'power',
  'maxRpmPropeller',
  'maxRpmMotor',
  'gearRatio',
  'flow',
  'pressure',
  'thrust',
  'tunnelThickness',
  'rampUp',
  'rampDown',
  'dimensionA',
  'dimensionB',
  'dimensionC',
  'dimensionD',
  'dimensionE',
  'dimensionF',
  'dimensionG',
  'lubrication',
] as const satisfies readonly (keyof ThrusterModel)[]

export type ThrusterField = (typeof thrusterFields)[number]

export interface ThrusterColumn {
  heading: string
  field: ThrusterField
}

const VJB_ONLY: ReadonlySet<ThrusterField> = new Set(['gearRatio'])
const VJ_ONLY: ReadonlySet<ThrusterField> = new Set(['dimensionE', 'dimensionF', 'dimensionG'])

const allColumns: readonly ThrusterColumn[] = [
  { heading: 'Modell', field: 'device' },
  { heading: 'Effekt', field: 'power' },
  { heading: 'Maks o/min (propell)', field: 'maxRpmPropeller' },
  { heading: 'Maks o/min (motor)', field: 'maxRpmMotor' },
  { heading: 'Girutveksling', field: 'gearRatio' },
  { heading: 'Ramp opp', field: 'rampUp' },
  { heading: 'Ramp ned', field: 'rampDown' },
  { heading: 'Oljemengde', field: 'flow' },
  { heading: 'Trykk', field: 'pressure' },
  { heading: 'Skyvekraft', field: 'thrust' },
  { heading: 'Tunneltykkelse', field: 'tunnelThickness' },
  { heading: 'A', field: 'dimensionA' },
  { heading: 'B', field: 'dimensionB' },
  { heading: 'C', field: 'dimensionC' },
  { heading: 'D', field: 'dimensionD' },
  { heading: 'E', field: 'dimensionE' },
  { heading: 'F', field: 'dimensionF' },
  { heading: 'G', field: 'dimensionG' },
  { heading: 'Smøring', field: 'lubrication' },
]

/** The columns of a series' table: 18 for VJ (no gear ratio), 16 for VJB (no E, F or G). */
export function thrusterColumns(series: ThrusterSeries): readonly ThrusterColumn[] {
  const left = series === 'VJ' ? VJB_ONLY : VJ_ONLY
  return allColumns.filter((column) => !left.has(column.field))
}

/** A cell's text; a field the row lacks shows "–". */
export function thrusterCell(model: ThrusterModel, field: ThrusterField): string {
  return model[field] ?? NOT_GIVEN
}

/** The rows the search text leaves, in series order: the trimmed, lower-cased query within all stored fields. */
export function visibleThrusterModels(models: readonly ThrusterModel[], searchText: string): ThrusterModel[] {
  const query = plainSearchQuery(searchText)
  return models.filter((model) =>
    matchesPlainSearch(
      query,
      thrusterFields.map((field) => model[field]),
    ),
  )
}
