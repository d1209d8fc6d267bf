// The stand-in's sample ships, one list for every area that speaks of ships (the ship record, the ticket ships, and
// the ship register's seeded rows of the same ids: search list, sync, positions, name changes).
// Pictures are small drawings made here, served by the ship record's area without a token.

export interface SampleShip {
  ship_id: number
  name: string
  ship_owner: string
  yard_1: string
  build_number_1: string
  yard_2: string | null
  build_number_2: string | null
  vpn: string
  /** The ship's sales-order items as the service keeps them: a JSON text. */
  po_array: string
}

const order = (...products: string[]) => JSON.stringify(products.map((produkt, i) => ({ linje: i + 1, produkt })))

export const SAMPLE_SHIPS: readonly SampleShip[] = [
  {
    ship_id: 12,
    name: 'Havørn',
    ship_owner: 'Nordsjø Rederi AS',
    yard_1: 'Vard Brattvåg',
    build_number_1: '871',
    yard_2: null,
    build_number_2: null,
    vpn: 'vpn-havorn.zelmo.local',
    po_array: order('Thruster', 'Styremaskin', ' Thruster ', ''),
  },
  {
    ship_id: 14,
    name: 'Polarlys',
    ship_owner: 'Hurtigruten Kystlinje',
    yard_1: 'Ulstein Verft',
    build_number_1: '302',
    yard_2: 'Kleven',
    build_number_2: '58',
    vpn: '',
    po_array: order('Vinsj HL40', 'Ventilblokk HL60'),
  },
  {
    ship_id: 21,
    name: 'Aalesund Senior',
    ship_owner: 'Sunnmøre Fiskeri',
    yard_1: 'Larsnes Mek.',
    build_number_1: '55',
    yard_2: null,
    build_number_2: null,
    vpn: 'vpn-aalesund.zelmo.local',
    po_array: '[{"produkt":',
  },
  {
    ship_id: 33,
    name: 'Brønnøy Frøy',
    ship_owner: 'Frøy Akvaservice',
    yard_1: 'Aas Mek. Verksted',
    build_number_1: '211',
    yard_2: null,
    build_number_2: null,
    vpn: '',
    po_array: order('Kran', 'Thruster'),
  },
  {
    ship_id: 47,
    name: 'Stril Mar',
    ship_owner: 'Simon Møkster Shipping',
    yard_1: 'Kleven',
    build_number_1: '401',
    yard_2: 'Vard Søviknes',
    build_number_2: '12',
    vpn: 'vpn-strilmar.zelmo.local',
    po_array: '',
  },
  {
    ship_id: 58,
    name: 'Øygard',
    ship_owner: 'Bergen Offshore',
    yard_1: 'Fitjar Mek.',
    build_number_1: '39',
    yard_2: null,
    build_number_2: null,
    vpn: '',
    po_array: order('Styremaskin'),
  },
]

const hueOf = (id: number) => (id * 47) % 360

/** A small drawing of the ship: sky, sea and a hull in the ship's own colour, with its name. */
export function shipPictureSvg(ship: Pick<SampleShip, 'ship_id' | 'name'>): string {
  const hue = hueOf(ship.ship_id)
  const name = ship.name.replace(/[<&>"]/g, '')
  return `<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200" viewBox="0 0 320 200">
<rect width="320" height="130" fill="#9cc7e4"/><rect y="130" width="320" height="70" fill="#2f6f94"/>
<polygon points="50,115 270,115 250,145 70,145" fill="hsl(${hue} 55% 45%)"/>
<rect x="140" y="85" width="70" height="30" fill="#f4f4f2"/>
<text x="160" y="185" font-family="sans-serif" font-size="16" fill="#fff" text-anchor="middle">${name}</text></svg>`
}

export const shipPicturePath = (shipId: number) => `/api/v3/ship/picture/${shipId}.svg`

/** An address on the stand-in's own origin: the request's Host when it is a loopback one, else the usual port. */
export function standinOrigin(host: string | undefined): string {
  return host && /^(127\.0\.0\.1|localhost|\[::1\]):\d{1,5}$/.test(host) ? `http://${host}` : 'http://127.0.0.1:18500'
}
