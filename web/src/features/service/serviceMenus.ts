// The cards of the service area's menus. A card's path need not have a route: such a card opens the not-found page.
import type { MenuCard } from '@/shell/menus/menuCards'

/** The trail of every sub-menu: back to the service area's top menu. */
export const serviceBreadcrumbs = [{ label: 'Service og elektro', to: '/service' }]
/** The trail of the joystick pages: under the joystick menu. */
export const joystickBreadcrumbs = [
  ...serviceBreadcrumbs,
  { label: 'Joystick og hendler', to: '/service/joystick-hendler' },
]

export const serviceMenuCards: readonly MenuCard[] = [
  { title: 'PLC', description: 'Veiledning for oppsett av PLC', to: '/service/plc/', preset: 'cyan' },
  { title: 'ZQ-bokser', description: 'Veiledning for bruk av ZQ-bokser', to: '/service/zq-boxes/', preset: 'rose' },
  {
    title: 'Joystick og hendler',
    description: 'Oversikt over fargekoder på joystick og hendler',
    to: '/service/joystick-hendler/',
    preset: 'amber',
  },
  { title: 'GPS', description: 'Veiledning for oppsett av GPS', to: '/service/gps/', preset: 'teal' },
  {
    title: 'Nettverksswitch',
    description: 'Veiledning for oppsett av nettverkswitch',
    to: '/service/nettverkswitch/',
    preset: 'lime',
  },
  {
    title: 'Indikatorer og sensorer',
    description: 'Veiledning for oppsett av indikatorer og sensorer',
    to: '/service/indikatorer-sensorer/',
    preset: 'slate',
  },
  {
    title: "Gremund's leksikon",
    description: "Gremund's oppslagsverk for alt innen service og elektro",
    to: '/service/leksikon/',
    preset: 'violet',
  },
]

export const plcMenuCards: readonly MenuCard[] = [
  {
    title: 'Oppsett av RT100',
    description: 'Veiledning for oppsett av RT100',
    to: '/service/plc/rt100',
    preset: 'cyan',
  },
  {
    title: 'Oversikt over IO-kort til Omron',
    description: 'Oversikt over IO-kort til Omron',
    to: '/service/plc/io-overview',
    preset: 'rose',
  },
  {
    title: 'Datatyper i Omron PLC',
    description: 'Oversikt over datatyper i Omron PLC',
    to: '/service/omron-plc-data-types',
    preset: 'teal',
  },
]

export const zqMenuCards: readonly MenuCard[] = [
  {
    title: 'Programmering av ZQ-bokser',
    description: 'Veiledning for programmering av ZQ-bokser',
    to: '/service/zq-boxes/programming/',
    preset: 'green',
  },
  {
    title: 'Oversikt over ZQ-bokser',
    description: 'Oversikt over ZQ-bokser',
    to: '/service/zq-boxes/overview',
    preset: 'rose',
  },
]

export const joystickHendlerMenuCards: readonly MenuCard[] = [
  {
    title: 'Fargekoder på joystick/hendler',
    description: 'Oversikt over fargekoder på joystick og hendler',
    to: '/service/joystick-hendler/fargekoder',
    preset: 'amber',
  },
  {
    title: 'Bytteguide ny/gammel joystick/hendel',
    description: 'Veiledning for bytte av ny/gammel joystick/hendel',
    to: '/service/joystick-hendler/joystick-bytteguide',
    preset: 'blue',
  },
]

export const indicatorMenuCards: readonly MenuCard[] = [
  {
    title: 'PEX417',
    description: 'Feedback transmitter brukt på JNK og NUV',
    to: '/service/indikatorer-sensorer/pex417',
    preset: 'amber',
  },
  { title: 'BV96', description: 'Indikator brukt på JNK', to: '/service/indikatorer-sensorer/bv96', preset: 'blue' },
  { title: 'GKu96', description: 'Indikator brukt på NUV', to: '/service/indikatorer-sensorer/gku96', preset: 'green' },
]
