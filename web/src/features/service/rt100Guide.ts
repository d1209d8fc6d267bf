// The RT100 router guide as data: six cards whose steps are lists of small elements, drawn by Rt100Step.vue.

export type StepPart =
  | { text: string }
  | { bold: string }
  | { menu: string }
  | { arrow: true }
  | { highlight: string }
  | { chip: string; tone: 'grey' | 'blue' | 'red'; icon?: 'monitor' }
  | { inlineCode: string }
  | { br: true }

export type StepBlock =
  | { note: string }
  | { settings: { label: string; value: string; code?: boolean }[] }
  | { table: { columns: string[]; rows: { text: string; code?: boolean }[][]; caption?: StepPart[] } }
  | { save: true }
  | { code: string }
  | { tiles: { label: string; value: string }[] }

export interface GuideStep {
  parts: StepPart[]
  blocks?: StepBlock[]
}

export interface GuideCard {
  kicker: string
  heading: ({ text: string } | { highlight: string })[]
  icon: string
  list: 'steps' | 'compact' | 'bullets'
  steps: GuideStep[]
  /** Card 1 spans two rows of the grid. */
  tall?: boolean
}

const SETUP: StepPart[] = [{ menu: 'SETUP' }, { arrow: true }]
const row = (name: string): StepPart[] => [...SETUP, { text: 'Rad' }, { highlight: name }, { arrow: true }]
const save: StepBlock = { save: true }
const noConnectAll: StepBlock = { note: 'Ikke bruk Connect All.' }
const usbColumns = ['Bus', 'V-P ID', 'Manufacturer', 'Product']
const unhandledCaption: StepPart[] = [{ text: 'Vises under' }, { bold: '"Unhandled USB devices"' }]
const usbTable = (id: string, maker: string, product: string): StepBlock => ({
  table: {
    columns: usbColumns,
    rows: [[{ text: '1-1' }, { text: id, code: true }, { text: maker }, { text: product }]],
    caption: unhandledCaption,
  },
})

/** The steps of a USB device: plug in, register, add as agent, save, connect, open the engineering tool. */
function usbSteps(
  cable: string,
  registered: string,
  table: StepBlock,
  add: StepPart[],
  name: string,
  last: StepPart[],
) {
  return [
    { parts: [{ text: cable }] },
    { parts: [{ text: registered }], blocks: [table] },
    { parts: add },
    { parts: [{ text: 'Lagre oppsettet i SiteManager.' }] },
    { parts: [{ text: 'Koble deg til' }, { bold: name }, { text: 'i GateManager.' }], blocks: [noConnectAll] },
    { parts: last },
  ] satisfies GuideStep[]
}

export const rt100Cards: readonly GuideCard[] = [
  {
    kicker: 'Hovedoppsett',
    heading: [{ text: 'Oppsett av ny' }, { highlight: 'RT-100' }],
    icon: 'router',
    list: 'steps',
    tall: true,
    steps: [
      {
        parts: [
          { text: 'Sjekk at siste firmware er installert, og åpne deretter' },
          { br: true },
          { chip: 'SiteManager GUI', tone: 'grey', icon: 'monitor' },
        ],
      },
      {
        parts: [...row('1. GateManager'), { chip: 'Edit', tone: 'blue' }],
        blocks: [{ settings: [{ label: 'Appliance Name', value: '*Passende navn*' }] }, save],
      },
      {
        parts: [...row('4. Dev port'), { chip: 'Edit', tone: 'blue' }],
        blocks: [
          {
            settings: [
              { label: 'IP Address', value: '192.168.250.250', code: true },
              { label: 'WiFi Mode', value: 'Access Point' },
              { label: 'WiFi SSID', value: 'ZELMO Support' },
              // The key itself is never written here: the row only names the company's password.
              { label: 'WiFi Key', value: '*ZELMOs hemmelige passord*' },
            ],
          },
          save,
        ],
      },
      {
        parts: [
          ...row('5. Device agent'),
          { chip: 'Fix', tone: 'red' },
          { arrow: true },
          { chip: 'New', tone: 'grey' },
        ],
        blocks: [
          {
            table: {
              columns: ['S/N', 'Device Name', 'Device Type', 'Type', 'Device IP & Parameters'],
              rows: [
                [
                  { text: '#00' },
                  { text: 'Subnet' },
                  { text: 'GENERIC' },
                  { text: 'Subnet' },
                  { text: '192.168.250.0/24', code: true },
                ],
              ],
            },
          },
          save,
        ],
      },
      {
        parts: [
          ...SETUP,
          { text: 'Hvis rad' },
          { highlight: '8. Reboot' },
          { text: 'vises med' },
          { chip: 'Fix', tone: 'red' },
          { text: 'trykker du først' },
          { chip: 'Fix', tone: 'red' },
          { text: 'og deretter' },
          { chip: 'Reboot', tone: 'grey' },
          { text: '.' },
        ],
      },
    ],
  },
  {
    kicker: 'Omron',
    heading: [{ highlight: 'CP1L' }, { text: 'via' }, { highlight: 'USB' }],
    icon: 'usb',
    list: 'compact',
    steps: usbSteps(
      'Sett USB-kabelen mellom PLS og SiteManager.',
      'SiteManager vil registrere enheten som:',
      usbTable('0590:005b', 'OMRON', 'OMRON-PLC'),
      [
        { text: 'Trykk' },
        { bold: 'Add' },
        { text: 'for å legge til USB-porten som en Agent. Endre gjerne navnet til' },
        { bold: 'CP1L' },
        { text: '.' },
      ],
      'CP1L',
      [{ text: 'Start CX-Programmer og bruk' }, { bold: 'Connect via USB' }, { text: '.' }],
    ),
  },
  {
    kicker: 'Nettverk',
    heading: [{ text: 'Definere' }, { highlight: 'SUBNET' }],
    icon: 'network',
    list: 'bullets',
    steps: [
      {
        parts: [{ text: 'Legg inn følgende Agent på SiteManager:' }],
        blocks: [{ code: '[Subnet] [GENERIC] [Subnet]\n[192.168.250.0/24 TCPD=* UDPD=* TCPS=* UDPS=*]' }],
      },
      { parts: [{ text: 'Du vil nå ha tilgang til alle enheter på subnettet, uavhengig av antall.' }] },
      {
        parts: [
          { text: 'Alle porter er åpnet med' },
          { inlineCode: '*' },
          { text: '. Du kan selv begrense dette til kun nødvendige porter.' },
        ],
      },
    ],
  },
  {
    kicker: 'Frekvensomformer',
    heading: [{ highlight: 'SX' }, { text: 'via' }, { highlight: 'RS232' }],
    icon: 'serial',
    list: 'compact',
    steps: [
      { parts: [{ text: 'Fjern displayet på SX og sett SX RS232-programmeringskabel mellom SX og SiteManager.' }] },
      { parts: [{ text: 'Legg til en' }, { bold: 'SX Generic Serial Agent' }, { text: '.' }] },
      { parts: [{ text: 'Lagre oppsettet i SiteManager.' }] },
      { parts: [{ text: 'Koble deg til' }, { bold: 'SX' }, { text: 'i GateManager.' }], blocks: [noConnectAll] },
      {
        parts: [
          { text: 'Start CX-Drive, trykk' },
          { bold: 'Autodetect' },
          { text: 'og bruk COM-porten som blir tilordnet.' },
        ],
        blocks: [
          {
            tiles: [
              { label: 'Baud', value: '9600' },
              { label: 'Data', value: '8' },
              { label: 'Parity', value: 'N' },
              { label: 'Stop', value: '2' },
            ],
          },
        ],
      },
    ],
  },
  {
    kicker: 'EtherCAT',
    heading: [{ highlight: 'NX-ECC' }, { text: 'via' }, { highlight: 'USB' }],
    icon: 'usb',
    list: 'compact',
    steps: usbSteps(
      'Sett USB-kabelen mellom ECC og SiteManager.',
      'SiteManager vil registrere dette som:',
      usbTable('0590:00aa', 'Omron Corp.', 'NX Comm Module'),
      [
        { text: 'Trykk' },
        { bold: 'Add' },
        { text: 'og legg USB-porten til som Agent. Endre gjerne navnet til' },
        { bold: 'Omron ECC' },
        { text: '.' },
      ],
      'Omron ECC',
      [{ text: 'Velg ECC i Sysmac Studio og bruk' }, { bold: 'Connect via USB' }, { text: '.' }],
    ),
  },
  {
    kicker: 'Sysmac',
    heading: [{ highlight: 'NJ' }, { text: 'og' }, { highlight: 'NX-EIC' }, { text: 'via' }, { highlight: 'USB' }],
    icon: 'usb',
    list: 'compact',
    steps: usbSteps(
      'Sett USB-kabelen mellom NJ/EIC og SiteManager.',
      'SiteManager vil registrere dette som:',
      usbTable('0590:0088', 'Omron Corp.', 'G9SP Safety PLC'),
      [
        { text: 'Trykk' },
        { bold: 'Add' },
        { text: 'og legg USB-porten til som Agent. Endre gjerne navnet til' },
        { bold: 'Omron NJ_EIC' },
        { text: '.' },
      ],
      'Omron NJ_EIC',
      [{ text: 'Bruk' }, { bold: 'Connect via USB' }, { text: 'i Sysmac Studio.' }],
    ),
  },
]
