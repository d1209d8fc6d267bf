// The steering gear page's fixed data: the fact lists of the JN series, its HPU and the JNK control system, and the
// series' technical data. Every value is display text with its unit written in.
import { matchesPlainSearch, plainSearchQuery } from '@/lib/plainSearch'

export interface ProductFact {
  title: string
  description: string
}

export interface SteeringGearModel {
  device: string
  designPressure: string
  workingPressure: string
  rudderAngle: string
  designTorque: string
  mtr: string
  workingTorque: string
  hardAngleTime: string
  dimensionA: string
  dimensionB: string
  dimensionC: string
}

export const seriesFacts: readonly ProductFact[] = [
  { title: 'Drift', description: 'Hydraulisk' },
  { title: 'Materiale', description: 'Stål' },
  { title: 'Typegodkjenning', description: 'DNV GL typegodkjent' },
  { title: 'Installasjon', description: 'Enkel installasjon' },
  { title: 'Vedlikehold', description: 'Enkelt vedlikehold' },
  { title: 'Fartøy', description: 'Enkel- eller dobbeltmotor' },
  { title: 'Sylindere', description: '2 sylindere gir fullt moment. 1 sylinder gir omtrent halvparten.' },
  { title: 'Momentområde', description: '5–15 kNm' },
]

export const hpuFacts: readonly ProductFact[] = [
  { title: 'HPU', description: 'Kompakt hydraulikkaggregat' },
  { title: 'Motoreffekt', description: '1,5 kW' },
  { title: 'HPU-tank', description: '13 liter' },
  { title: 'Kapasitet', description: '5 l/min' },
  { title: 'Reservoartank', description: '40 liter' },
  { title: 'Helm pump', description: 'Kan leveres på forespørsel' },
]

export const localCabinetFacts: readonly ProductFact[] = [
  { title: 'Strømforsyning DC', description: '2 × 24 VDC' },
  { title: 'Strømforsyning AC', description: '2 × 440 / 400 / 230 VAC, 50/60 Hz' },
  { title: 'Funksjon', description: 'Kontroll og overvåking av styremaskin' },
  { title: 'Lokal kontroll', description: 'Lokal styring av ror' },
  { title: 'Dimensjoner', description: '600 × 600 × 200 mm' },
  { title: 'Beskyttelse', description: 'IP66' },
]

export const bridgePanelFacts: readonly ProductFact[] = [
  { title: 'Funksjon', description: 'Kontroll og overvåking av styremaskin' },
  { title: 'Dimensjoner', description: '280 × 240 × 120 mm' },
  { title: 'Materiale', description: 'Aluminium' },
  { title: 'Autopilot', description: 'Inngang for autopilot' },
  { title: 'Joystick', description: 'Inngang for ekstern joystick' },
]

/** The table's columns, in field order: the search joins the fields in this order. */
export const steeringGearColumns: readonly { field: keyof SteeringGearModel; heading: string }[] = [
  { field: 'device', heading: 'Modell' },
  { field: 'designPressure', heading: 'Maks designtrykk' },
  { field: 'workingPressure', heading: 'Maks arbeidstrykk' },
  { field: 'rudderAngle', heading: 'Maks rorvinkel' },
  { field: 'designTorque', heading: 'Maks designmoment' },
  { field: 'mtr', heading: 'Maks MTR' },
  { field: 'workingTorque', heading: 'Maks arbeidsmoment' },
  { field: 'hardAngleTime', heading: 'Hard angle 35°–0–35°' },
  { field: 'dimensionA', heading: 'A' },
  { field: 'dimensionB', heading: 'B' },
  { field: 'dimensionC', heading: 'C' },
]

export const steeringGearModels: readonly SteeringGearModel[] = [
  {
    device: 'JN-500',
    designPressure: '100 bar',
    workingPressure: '80 bar',
    rudderAngle: '2 × 35°',
    designTorque: '7,14 kNm',
    mtr: '5,71 kNm',
    workingTorque: '5,71 kNm',
    hardAngleTime: '11 s',
    dimensionA: '770 mm',
    dimensionB: '500 mm',
    dimensionC: '453 mm',
  },
  {
    device: 'JN-1000',
    designPressure: '100 bar',
    workingPressure: '80 bar',
    rudderAngle: '2 × 35°',
    designTorque: '13,75 kNm',
    mtr: '11,00 kNm',
    workingTorque: '11,00 kNm',
    hardAngleTime: '19 s',
    dimensionA: '935 mm',
    dimensionB: '570 mm',
    dimensionC: '453 mm',
  },
  {
    device: 'JN-1500',
    designPressure: '100 bar',
    workingPressure: '80 bar',
    rudderAngle: '2 × 35°',
    designTorque: '19,49 kNm',
    mtr: '15,59 kNm',
    workingTorque: '15,59 kNm',
    hardAngleTime: '27 s',
    dimensionA: '935 mm',
    dimensionB: '570 mm',
    dimensionC: '453 mm',
  },
]

export const steeringGearNotes: readonly string[] = [
  'Hard angle-tiden er oppgitt for bevegelsen 35°–0–35° i ZELMO-brosjyren.',
  'Betegnelsen «MTR» er beholdt fra original teknisk dokumentasjon.',
]

export const compatibility: readonly { label: string; value: string }[] = [
  { label: 'Autopilot', value: 'Kompatibelt' },
  { label: 'Ekstern joystick', value: 'Støttet' },
  { label: 'Motoroppsett', value: 'Single / Twin' },
  { label: 'Kontrollskap', value: 'IP66' },
]

/** The rows the search text leaves, in stored order: the trimmed, lower-cased query within the eleven fields. */
export function visibleSteeringGearModels(searchText: string): SteeringGearModel[] {
  const query = plainSearchQuery(searchText)
  return steeringGearModels.filter((model) =>
    matchesPlainSearch(
      query,
      steeringGearColumns.map(({ field }) => model[field]),
    ),
  )
}
