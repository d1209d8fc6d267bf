// The thruster page's fixed data: the two series designs, the model-name key and the technical data of each series.
// Every value is display text, shown as stored. Where the product data of a row is not at hand, the cell holds
// NOT_GIVEN; only what the series rules fix without doubt (power from the name, gear ratios, ramps, lubrication,
// the G angles, the electric rows' flow and pressure, and what a VJB pair shares) is filled in.
import type { MenuPreset } from '@/shell/menus/menuCards'

export type ThrusterSeries = 'VJ' | 'VJB'

export interface ThrusterFeature {
  title: string
  description: string
}

export interface ThrusterDesign {
  code: ThrusterSeries
  name: string
  preset: Extract<MenuPreset, 'cyan' | 'rose'>
  description: string
  features: readonly ThrusterFeature[]
}

/** One row of a series table; the field order is the search's order. */
export interface ThrusterModel {
  device: string
  power: string
  maxRpmPropeller: string
  maxRpmMotor: string
  gearRatio: string
  flow: string
  pressure: string
  thrust: string
  tunnelThickness: string
  rampUp: string
  rampDown: string
  dimensionA: string
  dimensionB: string
  dimensionC: string
  dimensionD: string
  dimensionE?: string
  dimensionF?: string
  dimensionG?: string
  lubrication: string
}

/** A cell whose value is not given. */
export const NOT_GIVEN = '–'

export const thrusterDesigns: readonly ThrusterDesign[] = [
  {
    code: 'VJ',
    name: 'VJ-design',
    preset: 'cyan',
    description: 'VJ-serien har vinklet tunnel, direkte drivaksel og hydraulisk drift.',
    features: [
      { title: 'Tunnel', description: 'Vinklet tunnel' },
      { title: 'Drivlinje', description: 'Direkte drivaksel' },
      { title: 'Kompleksitet', description: 'Lav kompleksitet' },
      { title: 'Vedlikehold', description: 'Lite vedlikehold' },
      { title: 'Drift', description: 'Hydraulisk drift' },
      { title: 'Montering', description: 'Kan tilpasses de fleste skrog' },
      { title: 'Materialer', description: 'Stål, aluminium og glassfiber' },
    ],
  },
  {
    code: 'VJB',
    name: 'VJB-design',
    preset: 'rose',
    description: 'VJB-serien har rett tunnel, vinkelgir og kan leveres med hydraulisk eller elektrisk drift.',
    features: [
      { title: 'Tunnel', description: 'Rett tunnel' },
      { title: 'Drivlinje', description: 'Vinkelgir' },
      { title: 'Kompleksitet', description: 'Lav kompleksitet' },
      { title: 'Vedlikehold', description: 'Lite vedlikehold' },
      { title: 'Drift', description: 'Hydraulisk eller elektrisk drift' },
      { title: 'Montering', description: 'Spesielt egnet for montering under hovedpropellakselen' },
      { title: 'Materialer', description: 'Stål, aluminium og glassfiber' },
    ],
  },
]

export interface NamePart {
  fragment: string
  label: string
  explanation: string
}

export interface NamingExample {
  name: string
  preset: Extract<MenuPreset, 'cyan' | 'rose'>
  parts: readonly NamePart[]
}

const DIAMETER: Omit<NamePart, 'fragment'> = { label: 'Diameter', explanation: 'Propelldiameter i cm.' }
const POWER: Omit<NamePart, 'fragment'> = { label: 'Effekt', explanation: 'Nominell motoreffekt i hestekrefter.' }

export const namingExamples: readonly NamingExample[] = [
  {
    name: 'VJ35-30-A',
    preset: 'cyan',
    parts: [
      { fragment: 'VJ', label: 'Serie', explanation: 'Thruster med vinklet tunnel og direkte drivaksel.' },
      { fragment: '35', ...DIAMETER },
      { fragment: '30', ...POWER },
      {
        fragment: 'A',
        label: 'Materiale',
        explanation: 'Tunnel eller utførelse tilpasset materiale. A = Aluminium, S = Stål, G = Glassfiber.',
      },
    ],
  },
  {
    name: 'VJB80-250-xH',
    preset: 'rose',
    parts: [
      { fragment: 'VJB', label: 'Serie', explanation: 'Thruster med rett tunnel og vinkelgir.' },
      { fragment: '80', ...DIAMETER },
      { fragment: '250', ...POWER },
      {
        fragment: 'H',
        label: 'Driftstype',
        explanation: 'Thruster utstyrt med: H = hydraulisk motor. E = Elektrisk motor.',
      },
    ],
  },
]

export const thrusterNotes: readonly string[] = [
  'Enkelte dimensjoner er fleksible. Ved å endre parameter A på venstre eller høyre side kan thrusteren tilpasses de fleste skrogutforminger.',
  'Standard materialtykkelse kan endres dersom kunden har særskilte krav. Dimensjonene kan variere med valgt materiale.',
  'Oljemengde og trykk kan variere avhengig av valgt motor og hydraulikksystem.',
  'Rampetidene må fylles inn når anbefalte verdier er fastsatt for den enkelte modellen.',
]

/** A VJ row of which only the series rules are known: power from the name, G angle and lubrication. */
function vjRuleRow(device: string, power: string, dimensionG: string, lubrication: string): ThrusterModel {
  return {
    device,
    power,
    maxRpmPropeller: NOT_GIVEN,
    maxRpmMotor: NOT_GIVEN,
    gearRatio: '-',
    flow: NOT_GIVEN,
    pressure: NOT_GIVEN,
    thrust: NOT_GIVEN,
    tunnelThickness: NOT_GIVEN,
    rampUp: NOT_GIVEN,
    rampDown: NOT_GIVEN,
    dimensionA: NOT_GIVEN,
    dimensionB: NOT_GIVEN,
    dimensionC: NOT_GIVEN,
    dimensionD: NOT_GIVEN,
    dimensionG,
    lubrication,
  }
}

export const vjModels: readonly ThrusterModel[] = [
  {
    device: 'VJ25-15-x',
    power: '15 HP',
    maxRpmPropeller: '2 200',
    maxRpmMotor: '2 200',
    gearRatio: '-',
    flow: '35 l/min',
    pressure: '200 bar',
    thrust: '> 0,12 t',
    tunnelThickness: 'A8 / S6 mm',
    rampUp: '–',
    rampDown: '–',
    dimensionA: '235',
    dimensionB: '150',
    dimensionC: 'Ø250',
    dimensionD: '110',
    dimensionE: '335',
    dimensionF: '125',
    dimensionG: '30°',
    lubrication: 'WR2',
  },
  vjRuleRow('VJ35-30-x', '30 HP', '30°', 'WR2'),
  vjRuleRow('VJ45-50-x', '50 HP', '30°', 'WR2'),
  vjRuleRow('VJ60-80-x', '80 HP', '25°', 'WR2'),
  {
    device: 'VJ65-120-x',
    power: '120 HP',
    maxRpmPropeller: '745',
    maxRpmMotor: '745',
    gearRatio: '-',
    flow: '180 l/min',
    pressure: '300 bar',
    thrust: '> 0,96 t',
    tunnelThickness: 'A10 / S10 mm',
    rampUp: '–',
    rampDown: '–',
    dimensionA: '700',
    dimensionB: '390',
    dimensionC: 'Ø690',
    dimensionD: '220',
    dimensionE: '853',
    dimensionF: '194',
    dimensionG: '25°',
    lubrication: 'VG 32',
  },
  vjRuleRow('VJ65-160-x', '160 HP', '25°', 'VG 32'),
  vjRuleRow('VJ100-300-x', '300 HP', '25°', 'VG 32'),
  vjRuleRow('VJ100-500-x', '500 HP', '25°', 'VG 32'),
  {
    device: 'VJ120-500-x',
    power: '500 HP',
    maxRpmPropeller: '450',
    maxRpmMotor: '450',
    gearRatio: '-',
    flow: '900 l/min',
    pressure: '250 bar',
    thrust: '> 4,00 t',
    tunnelThickness: 'A15 / S12 mm',
    rampUp: '–',
    rampDown: '–',
    dimensionA: '1100',
    dimensionB: '685',
    dimensionC: 'Ø1250',
    dimensionD: '350',
    dimensionE: '1500',
    dimensionF: '340',
    dimensionG: '25°',
    lubrication: 'VG 32',
  },
]

/** What the two rows of a VJB pair share: speeds, gear ratio, thrust, tunnel thickness and dimensions A and C. */
type PairShared = Pick<
  ThrusterModel,
  'maxRpmPropeller' | 'maxRpmMotor' | 'gearRatio' | 'thrust' | 'tunnelThickness' | 'dimensionA' | 'dimensionC'
>

/** A pair of which only the gear ratio is known. */
function pairWithRatio(gearRatio: string): PairShared {
  return {
    maxRpmPropeller: NOT_GIVEN,
    maxRpmMotor: NOT_GIVEN,
    gearRatio,
    thrust: NOT_GIVEN,
    tunnelThickness: NOT_GIVEN,
    dimensionA: NOT_GIVEN,
    dimensionC: NOT_GIVEN,
  }
}

const vjb80x250: PairShared = {
  maxRpmPropeller: '830',
  maxRpmMotor: '1 245',
  gearRatio: '1:1.5',
  thrust: '> 2,0 t',
  tunnelThickness: 'A20 / S15',
  dimensionA: '1500',
  dimensionC: '844',
}

/** A VJB row: the pair's shared values, then the row's own; the electric row has no oil flow or pressure. */
function vjbRow(
  device: string,
  power: string,
  shared: PairShared,
  own: Pick<ThrusterModel, 'dimensionB' | 'dimensionD'> & Partial<Pick<ThrusterModel, 'flow' | 'pressure'>>,
): ThrusterModel {
  return {
    device,
    power,
    maxRpmPropeller: shared.maxRpmPropeller,
    maxRpmMotor: shared.maxRpmMotor,
    gearRatio: shared.gearRatio,
    flow: own.flow ?? NOT_GIVEN,
    pressure: own.pressure ?? NOT_GIVEN,
    thrust: shared.thrust,
    tunnelThickness: shared.tunnelThickness,
    rampUp: '–',
    rampDown: '–',
    dimensionA: shared.dimensionA,
    dimensionB: own.dimensionB,
    dimensionC: shared.dimensionC,
    dimensionD: own.dimensionD,
    lubrication: 'Loadway EP 150',
  }
}

const unknownBD = { dimensionB: NOT_GIVEN, dimensionD: NOT_GIVEN }

export const vjbModels: readonly ThrusterModel[] = [
  {
    device: 'VJB45-50-xH',
    power: '50 HP',
    maxRpmPropeller: '1 330',
    maxRpmMotor: '1 330',
    gearRatio: '1:1',
    flow: '82 l/min',
    pressure: '280 bar',
    thrust: '> 0,4 t',
    tunnelThickness: 'A8 / S8',
    rampUp: '–',
    rampDown: '–',
    dimensionA: '500',
    dimensionB: '86',
    dimensionC: '453',
    dimensionD: '215',
    lubrication: 'Loadway EP 150',
  },
  {
    device: 'VJB45-50-xE',
    power: '37 kW',
    maxRpmPropeller: '1 330',
    maxRpmMotor: '1 330',
    gearRatio: '1:1',
    flow: '–',
    pressure: '–',
    thrust: '> 0,4 t',
    tunnelThickness: 'A8 / S8',
    rampUp: '–',
    rampDown: '–',
    dimensionA: '500',
    dimensionB: '250',
    dimensionC: '453',
    dimensionD: '669',
    lubrication: 'Loadway EP 150',
  },
  vjbRow('VJB60-100-xH', '100 HP', pairWithRatio('1:1'), unknownBD),
  vjbRow('VJB60-100-xE', '74 kW', pairWithRatio('1:1'), unknownBD),
  vjbRow('VJB65-180-xH', '180 HP', pairWithRatio('1:1.5'), unknownBD),
  vjbRow('VJB65-180-xE', '135 kW', pairWithRatio('1:1.5'), unknownBD),
  vjbRow('VJB80-150-xH', '150 HP', pairWithRatio('1:1.5'), unknownBD),
  vjbRow('VJB80-150-xE', '120 kW', pairWithRatio('1:1.5'), unknownBD),
  vjbRow('VJB80-250-xH', '250 HP', vjb80x250, {
    flow: '410 l/min',
    pressure: '280 bar',
    dimensionB: '334',
    dimensionD: '327',
  }),
  vjbRow('VJB80-250-xE', '190 kW', vjb80x250, unknownBD),
]

export const thrusterSeries: Readonly<Record<ThrusterSeries, { title: string; models: readonly ThrusterModel[] }>> = {
  VJ: { title: 'VJ-serien', models: vjModels },
  VJB: { title: 'VJB-serien', models: vjbModels },
}
