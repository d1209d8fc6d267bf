// The GNSS compass guide (ProNav V200S): the connector's pins, the company's standard set-up of the three serial
// ports, the quick reference, the eighteen tabs of the configuration program with their screenshots, the downloads,
// and the tab and full-screen state of the page.
import { computed, ref } from 'vue'

export type PinType = 'port-a' | 'port-c' | 'signal' | 'alarm' | 'power' | 'ground'

export interface ConnectorPin {
  pin: number
  signal: string
  color: string
  type: PinType
}

export const connectorPins: readonly ConnectorPin[] = [
  { pin: 1, signal: 'PORT A TX-', color: 'White', type: 'port-a' },
  { pin: 2, signal: 'PORT A RX-', color: 'Green', type: 'port-a' },
  { pin: 3, signal: '1 PPS', color: 'Violet', type: 'signal' },
  { pin: 4, signal: 'Alarm', color: 'Grey', type: 'alarm' },
  { pin: 5, signal: 'DC supply + (6–36 V)', color: 'Red', type: 'power' },
  { pin: 6, signal: 'PORT C TX-', color: 'White / Black', type: 'port-c' },
  { pin: 7, signal: 'Digital Ground RS232', color: 'Yellow', type: 'ground' },
  { pin: 8, signal: 'PORT A RX+', color: 'Brown', type: 'port-a' },
  { pin: 9, signal: 'PORT A TX+', color: 'Blue', type: 'port-a' },
  { pin: 10, signal: 'DC supply (-)', color: 'Black', type: 'ground' },
  { pin: 11, signal: 'Drain', color: 'Drain', type: 'ground' },
  { pin: 12, signal: 'PORT C TX+', color: 'White / Brown', type: 'port-c' },
]

/** Where each pin sits on the connector drawing (front view), in per cent of the circle's box. */
export const pinPositions: Readonly<Record<number, { top: number; left: number }>> = {
  1: { top: 23, left: 35 },
  8: { top: 23, left: 65 },
  2: { top: 38, left: 23 },
  9: { top: 38, left: 50 },
  7: { top: 38, left: 77 },
  11: { top: 48, left: 39 },
  12: { top: 48, left: 61 },
  3: { top: 62, left: 23 },
  10: { top: 62, left: 50 },
  6: { top: 62, left: 77 },
  4: { top: 77, left: 35 },
  5: { top: 77, left: 65 },
}

export interface PortSetup {
  port: string
  interface: string
  baud: number
  updateRate?: string
  description?: string
  messages?: string[]
  wires: { label: string; color: string }[]
  warning?: string
}

export const portSetups: readonly PortSetup[] = [
  {
    port: 'Port A',
    interface: 'RS422',
    baud: 4800,
    updateRate: '10 Hz',
    description: 'Standard heading-utgang.',
    messages: ['$HEHDT'],
    wires: [
      { label: 'TX+', color: 'Blue' },
      { label: 'TX-', color: 'White' },
      { label: 'RX+', color: 'Brown' },
      { label: 'RX-', color: 'Green' },
    ],
  },
  {
    port: 'Port C',
    interface: 'RS422',
    baud: 4800,
    updateRate: '1 Hz',
    description: 'Standard GPS/NMEA-utgang.',
    messages: ['$GPGGA', '$GPGLL', '$HEHDT', '$GPROT', '$GPVTG', '$GPZDA', '$GPDTM'],
    wires: [
      { label: 'TX+', color: 'White / Brown' },
      { label: 'TX-', color: 'White / Black' },
    ],
  },
  {
    port: 'Port B',
    interface: 'RS232',
    baud: 4800,
    description: 'PC-port for konfigurasjon og oppdateringer.',
    wires: [
      { label: 'TX – Pin 2', color: 'White' },
      { label: 'RX – Pin 3', color: 'Green' },
      { label: 'GND – Pin 5', color: 'Yellow' },
    ],
    warning: 'Port B kan ikke brukes samtidig med Port A. Koble Port A midlertidig fra ved bruk av Port B.',
  },
]

export const quickReference = [
  { badge: 'A', port: 'Port A', title: 'Heading', lines: ['$GPHDT · 10 Hz', '$GPROT · 10 Hz'] },
  { badge: 'C', port: 'Port C', title: 'GPS / NMEA', lines: ['$GPGGA · 1 Hz', '$GPVTG · 1 Hz'] },
  { badge: 'B', port: 'Port B', title: 'Konfigurasjon', lines: ['RS232 · 4800 default / 9600 etter oppdatering'] },
] as const

export interface SetupTab {
  id: string
  label: string
  image: string
  description: string
}

const SETUP_IMAGES = '/images/pronav-v200s/setup/'
const tab = (id: string, label: string, description: string, image = `${SETUP_IMAGES}${id}.png`): SetupTab => ({
  id,
  label,
  image,
  description,
})

export const setupTabs: readonly SetupTab[] = [
  tab('position', 'Position', 'Posisjon, koordinater og GNSS-status.'),
  tab('satellites', 'Satellites', 'Satellitter, signalstyrke og satellittstatus.'),
  tab('port-a', 'Port A [OTHER]', 'Oppsett av Port A og meldinger.'),
  tab('port-b', 'Port B [THIS]', 'Oppsett av Port B og PC-kommunikasjon.'),
  tab('port-c', 'Port C', 'Oppsett av Port C og NMEA-utgang.'),
  tab('port-u', 'Port U', 'Konfigurasjon av Port U.'),
  tab('rx-config', 'RX Config', 'Mottakerkonfigurasjon.'),
  // Written relative to the page's document, which stands at the root of its origin: the same folder as the others.
  tab('sbas', 'SBAS', 'SBAS-innstillinger.', '../../../images/pronav-v200s/setup/sbas.png'),
  tab('hdg-status', 'HDG - Status', 'Heading-status og sensorinformasjon.'),
  tab('hdg-setup', 'HDG - Setup', 'Heading-oppsett og kalibreringsparametere.'),
  tab('base', 'Base', 'Base Mode, RTCM og referanseposisjon.'),
  tab('terminal', 'Terminal', 'Terminal for direkte kommunikasjon med mottakeren.'),
  tab('link', 'Link', 'Kommunikasjonslink og status.'),
  tab('precision', 'Precision', 'GNSS-presisjon og kvalitetsinformasjon.'),
  tab('plot', 'Plot', 'Grafisk visning av posisjon og stabilitet.'),
  tab('log-messages', 'Log - Messages', 'Logg og meldinger fra mottakeren.'),
  tab('ntrip', 'NTRIP', 'NTRIP-oppsett for korreksjonsdata.'),
  tab('about', 'About', 'Firmware, modell og systeminformasjon.'),
]

export type DownloadType = 'software' | 'driver' | 'parameter' | 'manual' | 'other'

export interface DownloadFile {
  id: string
  title: string
  description: string
  type: DownloadType
  /** Empty or "#": not provided yet. */
  url: string
  version?: string
  fileName?: string
}

// The two vendor archives are not shipped with the program: the build serves stand-ins of the same names
// (generators/gnss-downloads.gen.mjs).
export const downloadFiles: readonly DownloadFile[] = [
  {
    id: 'pocketmax',
    title: 'PocketMax4',
    description: 'Programvare for konfigurasjon av ProNav V200S.',
    type: 'software',
    url: '/downloads/PocketMax4_4.0.0.2.zip',
    version: '4.0.0.2',
  },
  {
    id: 'usb-driver',
    title: 'USB / seriell-driver',
    description: 'Driver for MOXA Uport 1150 adapter',
    type: 'driver',
    url: '/downloads/moxa-uport-1100-series-windows-11-and-windows-server-2022-whql-certified-driver-v4.3.zip',
    version: '4.3',
  },
]

const DOWNLOAD_TYPE_LABELS: Record<string, string> = {
  software: 'Programvare',
  driver: 'Driver',
  parameter: 'Parameterfil',
  manual: 'Manual',
  other: 'Fil',
}

export function downloadTypeLabel(type: string): string {
  return Object.hasOwn(DOWNLOAD_TYPE_LABELS, type) ? DOWNLOAD_TYPE_LABELS[type] : ''
}

export function hasDownloadUrl(file: Pick<DownloadFile, 'url'>): boolean {
  return file.url !== '' && file.url !== '#'
}

/** The icon of a download's type: a screen, a sheet with lines, sliders, or a book. */
export function downloadIcon(type: string): string {
  return ({ software: 'screen', driver: 'sheet', parameter: 'sliders' } as Record<string, string>)[type] ?? 'book'
}

/** The page's tab and full-screen state and the operations on it. `tabs` must not be empty. */
export function useSetupTabs(tabs: readonly SetupTab[] = setupTabs) {
  const activeTabId = ref(tabs[0].id)
  const imageMissing = ref(false)
  const lightboxOpen = ref(false)

  const activeIndex = computed(() =>
    Math.max(
      0,
      tabs.findIndex((t) => t.id === activeTabId.value),
    ),
  )
  const activeTab = computed(() => tabs[activeIndex.value])
  const counter = computed(() => `${activeIndex.value + 1} / ${tabs.length}`)
  const isFirst = computed(() => activeIndex.value === 0)
  const isLast = computed(() => activeIndex.value === tabs.length - 1)

  // Every change of tab tries the new tab's screenshot afresh.
  function selectSetupTab(id: string): void {
    imageMissing.value = false
    activeTabId.value = id
  }
  function showPreviousTab(): void {
    if (!isFirst.value) selectSetupTab(tabs[activeIndex.value - 1].id)
  }
  function showNextTab(): void {
    if (!isLast.value) selectSetupTab(tabs[activeIndex.value + 1].id)
  }
  function openLightbox(): void {
    if (!imageMissing.value) lightboxOpen.value = true
  }
  function closeLightbox(): void {
    lightboxOpen.value = false
  }

  /** The window's key handler: acts only while the page's tab is active and the full-screen view is open. */
  function handleKeydown(event: KeyboardEvent, tabActive: boolean): void {
    if (!tabActive || !lightboxOpen.value) return
    if (event.key === 'Escape') closeLightbox()
    else if (event.key === 'ArrowLeft') showPreviousTab()
    else if (event.key === 'ArrowRight') showNextTab()
  }

  return {
    activeTabId,
    imageMissing,
    lightboxOpen,
    activeIndex,
    activeTab,
    counter,
    isFirst,
    isLast,
    selectSetupTab,
    showPreviousTab,
    showNextTab,
    openLightbox,
    closeLightbox,
    handleKeydown,
  }
}
