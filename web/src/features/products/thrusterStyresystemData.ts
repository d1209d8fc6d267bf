// The control-system comparison's fixed data: the two editions, the compared functions by group, and the older
// systems both editions replace.

/** A compared value: a text, or yes/no. */
export type ComparisonValueData = string | boolean

export interface ComparisonRow {
  label: string
  light?: ComparisonValueData
  vjk?: ComparisonValueData
  /** Marked as a difference; absent counts as not. */
  different?: boolean
}

export type ComparisonIconKey = 'panel' | 'thruster' | 'signal' | 'system'

export interface ComparisonGroupData {
  title: string
  icon: ComparisonIconKey
  rows: readonly ComparisonRow[]
}

export interface ControlEdition {
  name: string
  description: string
  /** The "VJK" panel icon carries a small plus sign. */
  extended: boolean
}

export const controlEditions: readonly ControlEdition[] = [
  {
    name: 'VJK Light',
    description: 'For mindre og enklere thrusterinstallasjoner hvor det ikke er behov for alarmhåndtering.',
    extended: false,
  },
  {
    name: 'VJK',
    description: 'Utvidet thrusterkontrollsystem med alarmhåndtering og utvidet kontroll.',
    extended: true,
  },
]

const PHYSICAL_BUTTONS = 'HOV3 Thrusterstikke + Fysiske knapper (Start / Stopp)'
const S9_PANEL = 'HOV3 Thrusterstikke + Fysiske knapper (6x EAO S9 panel)'
const ANALOG = '2x (4–20 mA / 0–10 V)'

export const comparisonGroups: readonly ComparisonGroupData[] = [
  {
    title: 'Panel og kontroll',
    icon: 'panel',
    rows: [
      { label: 'Standard paneloppsett', light: 'Opptil 3 paneler', vjk: 'Opptil 3 paneler' },
      { label: 'Panel CS1', light: PHYSICAL_BUTTONS, vjk: 'HOV3 Thrusterstikke + HMI', different: true },
      { label: 'Panel CS2', light: PHYSICAL_BUTTONS, vjk: S9_PANEL, different: true },
      { label: 'Panel CS3', light: PHYSICAL_BUTTONS, vjk: S9_PANEL, different: true },
      { label: '3. parts DP', light: '3. parts DP må erstatte CS3', vjk: '3. parts DP må erstatte CS3' },
      {
        label: 'ZELMOs FQ',
        light: 'FQ fra ZELMO går ikke ut over antall styreposisjoner',
        vjk: 'FQ fra ZELMO går ikke ut over antall styreposisjoner',
      },
      {
        label: 'Dimmer',
        light: 'Alle innepanel har dimmer',
        vjk: 'Usikker på hvordan dimmings skal fungere',
        different: true,
      },
    ],
  },
  {
    title: 'Opsjoner for panel',
    icon: 'panel',
    rows: [
      {
        label: 'Valg av aktive thrustere',
        light: 'Kan legge til eget panel for thrustervalg',
        vjk: 'Kan velge hvilke thrustere som er aktiv på CS1 HMI',
        different: true,
      },
    ],
  },
  {
    title: 'Thrustere',
    icon: 'thruster',
    rows: [
      { label: 'Maks antall thrustere', light: '4 stk.', vjk: '4 stk.' },
      { label: 'Maks antall individuelle thrustersignaler', light: '2 stk.', vjk: '2 stk.' },
      { label: 'Baugthrustere', light: 'Maks 2', vjk: 'Maks 2' },
      { label: 'Hekkthrustere', light: 'Maks 2', vjk: 'Maks 2' },
    ],
  },
  {
    title: 'Signaler og I/O',
    icon: 'signal',
    rows: [
      { label: 'Thrusterstyring over ethernetIP', light: false, vjk: true, different: true },
      { label: 'Run-signal 24VDC', light: true, vjk: true },
      { label: 'Feedback (PVG-Fault / Inverter Trip)', light: true, vjk: true },
      { label: 'Analogsignal Bow Thruster', light: ANALOG, vjk: ANALOG },
      { label: 'Analogsignal Stern Thruster', light: ANALOG, vjk: ANALOG },
    ],
  },
  {
    title: 'Systemfunksjoner',
    icon: 'system',
    rows: [
      { label: 'Alarmhåndtering', light: false, vjk: true, different: true },
      { label: 'Alarmvisning på HMI', light: false, vjk: true, different: true },
      { label: 'Remote VPN-tilgang', light: 'Klargjort for VPN', vjk: 'Klargjort for VPN', different: false },
    ],
  },
]

export const replacedSystems: readonly string[] = ['LMX-2x', 'LMX-3x', 'LMX-3xE', 'LMX-3xE PMM']
