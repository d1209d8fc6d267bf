// The valve-block page's fixed data: the component register of the HL60 winch's valve block, its categories, the
// quick-overview tiles and the drawing.

export type ValveBlockCategory = 'ventil' | 'trykk' | 'justering'
export type ValveBlockFilter = 'alle' | ValveBlockCategory

export interface ValveBlockComponent {
  number: number
  title: string
  detail: string
  category: ValveBlockCategory
  description: string
}

/** The components in register order; the drawing's numbers 1, 7 and 10 have no entry. */
export const valveBlockComponents: readonly ValveBlockComponent[] = [
  {
    number: 2,
    title: 'Min Load',
    detail: 'NO · OD1502181AS000',
    category: 'ventil',
    description: 'Min Load-ventil. NO (normalt åpen) er oppgitt på tegningen.',
  },
  {
    number: 3,
    title: 'Tension',
    detail: 'NC · OD1501181AS000',
    category: 'ventil',
    description: 'Tension-ventil. NC (normalt lukket) er oppgitt på tegningen.',
  },
  {
    number: 4,
    title: 'Tension',
    detail: '0–260 bar',
    category: 'trykk',
    description: 'Trykkområde oppgitt for Tension på tegningen.',
  },
  {
    number: 5,
    title: 'Min Load',
    detail: 'Justeres til ca. 50 bar',
    category: 'justering',
    description: 'Oppgitt justeringsverdi for Min Load. Verifiser gjeldende prosedyre før justering.',
  },
  {
    number: 6,
    title: 'Nødstopp',
    detail: 'NO · OD1502181AS000',
    category: 'ventil',
    description: 'Nødstoppventil. NO (normalt åpen) er oppgitt på tegningen.',
  },
  {
    number: 8,
    title: 'Nødfrigjøring',
    detail: 'NC · OD131051A00',
    category: 'ventil',
    description: 'Nødfrigjøringsventil. NC (normalt lukket) er oppgitt på tegningen.',
  },
  {
    number: 9,
    title: 'Trykk displacement motor',
    detail: '38 bar',
    category: 'trykk',
    description: 'Oppgitt trykk for displacementmotor.',
  },
  {
    number: 11,
    title: 'Trykk displacement motor',
    detail: '0–38 bar · Haldro 32 bar',
    category: 'trykk',
    description: 'Oppgitt trykkområde og særskilt merknad «Haldro 32 bar» fra tegningen.',
  },
]

/** The filter's options, in this order. */
export const valveBlockFilters: readonly { value: ValveBlockFilter; label: string }[] = [
  { value: 'alle', label: 'Alle typer' },
  { value: 'ventil', label: 'Ventiler' },
  { value: 'trykk', label: 'Trykk' },
  { value: 'justering', label: 'Justering' },
]

export const quickOverviewTiles: readonly { label: string; value: string; unit: string; caption: string }[] = [
  { label: 'Min Load', value: '≈ 50', unit: 'bar', caption: 'Justeringsverdi · #5' },
  { label: 'Tension', value: '0–260', unit: 'bar', caption: 'Trykkområde · #4' },
  { label: 'Displacement', value: '38', unit: 'bar', caption: 'Oppgitt trykk · #9' },
  { label: 'Haldro', value: '32', unit: 'bar', caption: 'Merknad · #11' },
]

/** The drawing among the page's static files (a stand-in made by web/generators/valve-block-drawing.gen.mjs). */
export const VALVE_BLOCK_DRAWING = '/images/hl60-ventilblokk.png'
/** The drawing's own width; the lightbox scales it from this. */
export const DRAWING_WIDTH = 1060
