// The wiring tables of the joystick pages: the colour codes of four joysticks and levers, and the conversion tables
// of two replacements. Rows stand in the order given, never sorted.

export interface WireRow {
  pin: number | '-'
  code: { primary: string; secondary?: string }
  function: string
}

export interface WireSection {
  kicker?: string
  heading?: string
  crossSection?: string
  rows: WireRow[]
}

export interface PictureRef {
  /** File name among the generated service pictures (servicePictures.ts). */
  file: string
  alt: string
  caption: string
}

export interface ColorCodeCard {
  kicker: string
  model: string
  subtitle: string
  /** Card 1 numbers its pins and names each swatch in a tooltip; the others show one swatch per row. */
  pinout: boolean
  icon: 'joystick' | 'stick' | 'sensor' | 'dial'
  sections: WireSection[]
  picture: PictureRef
}

const wire = (primary: string, fn: string, secondary?: string): WireRow => ({
  pin: '-',
  code: secondary ? { primary, secondary } : { primary },
  function: fn,
})

const pinRow = (pin: number, primary: string, fn: string, secondary?: string): WireRow => ({
  ...wire(primary, fn, secondary),
  pin,
})

const ledSection: WireSection = {
  kicker: 'LED',
  heading: 'Electrical Connection',
  crossSection: '0.25 mm²',
  rows: [wire('red', '24V Supply'), wire('blue', '0V')],
}

export const colorCodeCards: readonly ColorCodeCard[] = [
  {
    kicker: 'Joystick',
    model: 'TA718 H15',
    subtitle: 'Fargekode og pinout',
    pinout: true,
    icon: 'joystick',
    sections: [
      {
        rows: [
          pinRow(1, 'black', 'GND'),
          pinRow(3, 'blue', 'Z - akse', 'white'),
          pinRow(5, 'yellow', 'X/Y - akse', 'black'),
          pinRow(7, 'green', 'X/Y - akse', 'black'),
          pinRow(9, 'orange', '?'),
          pinRow(11, 'purple', '?'),
          pinRow(2, 'red', '5V'),
          pinRow(4, 'blue', 'Knapp 3'),
          pinRow(6, 'yellow', 'Knapp 2'),
          pinRow(8, 'green', 'Knapp 1* - Stikke med kun 1 knapp'),
          pinRow(10, 'white', 'Knapp common'),
          pinRow(12, '', 'NC'),
        ],
      },
    ],
    picture: { file: 'TA718-H15.png', alt: 'Joystick TA718 H15', caption: 'TA718 H15' },
  },
  {
    kicker: 'Stikke',
    model: 'KR4600',
    subtitle: 'Signal- og forsyningsledninger',
    pinout: false,
    icon: 'stick',
    sections: [
      { rows: [wire('yellow', '0V'), wire('pink', '5V'), wire('grey', 'Signal A'), wire('green', 'Signal B')] },
    ],
    picture: { file: 'KR4600.jpg', alt: 'KR4600 stikker', caption: 'KR4600 – stikker' },
  },
  {
    kicker: 'HOV3',
    model: 'Hall Effect',
    subtitle: 'Sensor og LED',
    pinout: false,
    icon: 'sensor',
    sections: [
      {
        kicker: 'Sensor',
        heading: 'Electrical Connection',
        crossSection: '0.8 mm²',
        rows: [
          wire('red', '1 | 24V Supply'),
          wire('black', '1 | 0V'),
          wire('yellow', '1 | Signal (0-5V)'),
          wire('blue', '2 | 24V Supply'),
          wire('green', '2 | 0V'),
          wire('white', '2 | Signal (0-5V)'),
        ],
      },
      ledSection,
    ],
    picture: { file: 'HOV3-HallEffect.png', alt: 'HOV3 – Hall Effect', caption: 'HOV3 – Hall Effect' },
  },
  {
    kicker: 'HOV3',
    model: 'Potensiometer',
    subtitle: 'Sensor og LED',
    pinout: false,
    icon: 'dial',
    sections: [
      {
        kicker: 'Sensor',
        heading: 'Electrical Connection',
        crossSection: '0.8 mm²',
        rows: [
          wire('red', '1 | 5 / 9 / 12V Supply'),
          wire('black', '1 | 0V'),
          wire('yellow', '1 | Signal'),
          wire('red', '2 | 5 / 9 / 12V Supply'),
          wire('black', '2 | 0V'),
          wire('yellow', '2 | Signal'),
        ],
      },
      ledSection,
    ],
    picture: { file: 'HOV3-HallEffect.png', alt: 'HOV3 – Potensiometer', caption: 'HOV3 – Potensiometer' },
  },
]

export interface ConversionRow {
  code: { old: string; new?: string; new_1?: string; new_2?: string }
  function: string
}

export interface ConversionSection {
  kicker: string
  heading: string
  crossSection?: string
  /** Swatches carry their Norwegian colour name as a tooltip. */
  tooltips: boolean
  rows: ConversionRow[]
}

export interface ConversionCard {
  oldModel: string
  newModel: string
  subtitle: string
  oldColumn: string
  newColumn: string
  icon: 'sensor' | 'joystick'
  sections: ConversionSection[]
  /** No file: the placeholder "DMQ-bilde mangler". */
  oldPicture: Partial<PictureRef> & { caption: string }
  newPicture: PictureRef
}

const swap = (old: string, next: string, fn: string): ConversionRow => ({ code: { old, new: next }, function: fn })
const swapTwo = (old: string, first: string, second: string, fn: string): ConversionRow => ({
  code: { old, new_1: first, new_2: second },
  function: fn,
})

const HOV_SUPPLY = 'Supply: HOV2 (5V / 9V / 12V) - HOV3 (5V / 9V / 12V / 24V)'

export const conversionCards: readonly ConversionCard[] = [
  {
    oldModel: 'HOV2 Hall Effect',
    newModel: 'HOV3 Hall Effect',
    subtitle: 'Koblingsendringer ved utskifting',
    oldColumn: 'HOV2',
    newColumn: 'HOV3',
    icon: 'sensor',
    sections: [
      {
        kicker: 'Sensor',
        heading: 'Hall Effect',
        crossSection: '0.8 mm²',
        tooltips: true,
        rows: [
          swap('red', 'red', HOV_SUPPLY),
          swap('yellow', 'yellow', 'Signal A'),
          swap('black', 'black', '0V'),
          swap('red', 'blue', HOV_SUPPLY),
          swap('yellow', 'white', 'Signal B'),
          swap('black', 'green', '0V'),
        ],
      },
      {
        kicker: 'LED',
        heading: 'Belysning',
        crossSection: '0.25 mm²',
        tooltips: false,
        rows: [swap('red', 'red', '24V'), swap('blue', 'blue', '0V')],
      },
    ],
    oldPicture: { file: 'hov2.jpg', alt: 'HOV2 Hall Effect', caption: 'HOV2' },
    newPicture: { file: 'HOV3-HallEffect.png', alt: 'HOV3 Hall Effect', caption: 'HOV3' },
  },
  {
    oldModel: 'DMQ Joystick',
    newModel: 'T4718',
    subtitle: 'Ledningsfarger og signaler',
    oldColumn: 'DMQ',
    newColumn: 'T4718',
    icon: 'joystick',
    sections: [
      {
        kicker: 'Konvertering',
        heading: 'Signaler',
        tooltips: false,
        rows: [
          swap('red', 'red', '+ / 5V'),
          swap('black', 'black', '- / 0V'),
          swapTwo('blue', 'blue', 'white', 'X-akse'),
          swapTwo('yellow', 'yellow', 'black', 'Y-akse'),
          swapTwo('green', 'green', 'black', 'Z-akse'),
          swap('white', 'white', 'Switch common'),
          swap('orange', 'green', 'Switch orange'),
        ],
      },
    ],
    oldPicture: { caption: 'DMQ Joystick' },
    newPicture: { file: 'TA718-H15.png', alt: 'T4718', caption: 'T4718' },
  },
]

/** The new wire's colours: `new_1` (and `new_2` when set), else `new`. */
export function newWireColors(row: ConversionRow): string[] {
  return row.code.new_1 !== undefined
    ? [row.code.new_1, ...(row.code.new_2 ? [row.code.new_2] : [])]
    : [row.code.new ?? '']
}
