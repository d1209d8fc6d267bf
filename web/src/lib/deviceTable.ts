// The devices the company's control systems place on a ship's automation network: system, label and fixed
// address. Read-only and compiled in. The network monitor pings and inspects these addresses first and labels
// its hosts with them; the VNC viewer builds its HMI shortcuts from the rows whose label names an HMI.
//
// The order of the rows matters: it fixes the order of the distinct addresses, of several devices at one
// address and of the VNC shortcuts. Labels are kept exactly as the systems name them, misspellings included.

export interface DeviceDefinition {
  /** Control system or equipment group; also the value of the monitor page's system filter. */
  readonly system: string
  /** The device's label, unique within its system. */
  readonly name: string
  /** IPv4 address in dotted decimal, on 192.168.250.x or 192.168.251.x. */
  readonly ip: string
}

/** One system's rows as [label, last two octets], in table order. */
type SystemRows = readonly (readonly [name: string, octets: string])[]

const systems: readonly (readonly [system: string, rows: SystemRows])[] = [
  [
    'Nettverk',
    [
      ['Tosibox / RT100', '250.250'],
      ['Ring Switch', '250.251'],
      ['Mgate 5118', '250.254'],
    ],
  ],
  [
    'DOLV',
    [
      ['PLC Port 1', '251.1'],
      ['PLC Port 2', '250.1'],
      ['HMI', '251.2'],
      ['Babord', '250.3'],
      ['Styrbord', '250.4'],
      ['CS1', '250.5'],
      ['CS2', '250.6'],
      ['CS3', '250.7'],
      ['CS4', '250.8'],
      ['CS5', '250.9'],
      ['CS6', '250.10'],
      ['HMI CS1', '251.11'],
      ['HMI CS2', '251.12'],
      ['HMI CS3', '251.13'],
      ['HMI CS4', '251.14'],
      ['HMI CS5', '251.15'],
      ['HMI CS6', '251.16'],
      ['Inerface 1', '250.17'],
      ['Inerface 2', '250.18'],
      ['Inerface 3', '250.19'],
      ['Inerface 4', '250.20'],
    ],
  ],
  [
    'FQ',
    [
      ['PLC 1', '250.21'],
      ['HMI / PC 1', '250.22'],
      ['CS1', '250.23'],
      ['CS2', '250.24'],
      ['CS3', '250.25'],
      ['CS4', '250.26'],
      ['Misc 1', '250.27'],
      ['Misc 2', '250.28'],
      ['PLC 2', '250.29'],
      ['HMI / PC 2', '250.30'],
    ],
  ],
  [
    'FQ Gammel',
    [
      ['PLC', '250.10'],
      ['PC/HMI', '250.20'],
      ['CS1', '250.21'],
      ['CS2', '250.22'],
    ],
  ],
  [
    'NUV',
    [
      ['Babord', '250.31'],
      ['Styrbord', '250.32'],
      ['HMI', '250.33'],
    ],
  ],
  [
    'NUV DNV',
    [
      ['PORT PLC', '250.1'],
      ['STB PLC', '250.2'],
      ['Backup HMI', '250.3'],
      ['BB.Nogva', '250.5'],
      ['STB.Nogva', '251.5'],
      ['HMI CS1', '250.11'],
      ['HMI CS2', '250.12'],
      ['HMI CS3', '250.13'],
    ],
  ],
  [
    'NUV DNV 2.0',
    [
      ['PORT PLC', '250.1'],
      ['Port ETH1', '250.201'],
      ['BB.Nogva', '250.191'],
      ['STB PLC1', '250.2'],
      ['STB ETH1', '250.202'],
      ['STB.Nogva', '250.196'],
      ['Backup HMI', '250.3'],
      ['ETH1 C', '250.203'],
      ['HMI CS1', '250.12'],
      ['ETH1 CS1', '250.204'],
      ['PLC1 CS1', '250.11'],
      ['HMI CS2', '250.14'],
      ['ETH1 CS2', '250.205'],
      ['PLC CS2', '250.13'],
      ['HMI CS3', '250.16'],
      ['ETH1 CS3', '250.206'],
      ['PLC1 CS3', '250.15'],
    ],
  ],
  [
    'VJK/LMX',
    [
      ['PLC', '250.41'],
      ['HMI CS1', '250.42'],
      ['HMI CS2', '250.43'],
      ['HMI CS3', '250.44'],
      ['HMI CS4', '250.45'],
      ['HMI CS5', '250.46'],
      ['HMI CS6', '250.47'],
    ],
  ],
  [
    'VJK - ABS',
    [
      ['PLC A', '250.40'],
      ['PLC B', '250.41'],
      ['HMI CS1', '250.42'],
      ['HMI CS2', '250.43'],
      ['HMI Local A', '250.45'],
      ['HMI Local B', '250.46'],
      ['Ehpu A', '250.51'],
      ['Ehpu B', '250.52'],
      ['Switch A', '250.251'],
      ['Switch B', '250.252'],
    ],
  ],
  [
    'Thruster',
    [
      ['Omformer 1', '250.51'],
      ['Omformer 2', '250.52'],
      ['Omformer 3', '250.53'],
      ['Omformer 4', '250.54'],
    ],
  ],
  [
    'Dekksutstyr',
    [
      ['PLC', '250.61'],
      ['HMI', '250.62'],
      ['Interface', '250.63'],
      ['CS1', '250.64'],
    ],
  ],
  [
    'HPU',
    [
      ['PLC/Interface 1', '250.71'],
      ['PLC/Interface 2', '250.72'],
      ['HMI / CS1', '250.73'],
      ['HMI / CS2', '250.74'],
      ['Omf./SoftSt. 1', '250.75'],
      ['Omf./SoftSt. 2', '250.76'],
      ['Omf./SoftSt. 3', '250.77'],
      ['Omf./SoftSt. 4', '250.78'],
      ['Omf./SoftSt. 5', '250.79'],
      ['Omf./SoftSt. 6', '250.80'],
    ],
  ],
  [
    'Winch',
    [
      ['PLC Wich 1', '250.81'],
      ['HMI Winch 1', '250.82'],
      ['PLC Wich 2', '250.83'],
      ['HMI Winch 2', '250.84'],
      ['PLC Wich 3', '250.85'],
      ['HMI Winch 3', '250.86'],
      ['PLC Wich 4', '250.87'],
      ['HMI Winch 4', '250.88'],
      ['PLC Wich 5', '250.89'],
      ['HMI Winch 5', '250.90'],
    ],
  ],
  [
    'Styremaskin',
    [
      ['PLC 1', '250.91'],
      ['PLC 2', '250.92'],
      ['HMI 1', '250.93'],
      ['HMI 2', '250.94'],
      ['HMI 3', '250.95'],
      ['HMI 4', '250.96'],
      ['CS1', '250.97'],
      ['CS2', '250.98'],
      ['CS3', '250.99'],
      ['CS4', '250.100'],
    ],
  ],
  [
    'Custom',
    [
      ['PLC 1', '250.121'],
      ['HMI 1', '250.122'],
      ['HMI 2', '250.123'],
      ['HMI 3', '250.124'],
      ['HMI 4', '250.125'],
      ['CS 1', '250.126'],
      ['CS 2', '250.127'],
      ['CS 3', '250.128'],
      ['CS 4', '250.129'],
      ['Misc 1', '250.130'],
      ['Misc 2', '250.131'],
      ['Misc 3', '250.132'],
      ['Misc 4', '250.133'],
    ],
  ],
]

/** The 134 rows in table order. */
export const deviceDefinitions: readonly DeviceDefinition[] = Object.freeze(
  systems.flatMap(([system, rows]) =>
    rows.map(([name, octets]) => Object.freeze({ system, name, ip: `192.168.${octets}` })),
  ),
)

/** Every row's address once, in order of first appearance. */
export const distinctDeviceIps: readonly string[] = Object.freeze([...new Set(deviceDefinitions.map((d) => d.ip))])

/** The rows' addresses that are not on 192.168.250.x (the monitor adds them to its targets). */
export const deviceIpsOutside250: readonly string[] = Object.freeze(
  distinctDeviceIps.filter((ip) => !ip.startsWith('192.168.250.')),
)

/** Each address's rows in table order. */
export const devicesByIp: ReadonlyMap<string, readonly DeviceDefinition[]> = (() => {
  const byIp = new Map<string, DeviceDefinition[]>()
  for (const device of deviceDefinitions) {
    const rows = byIp.get(device.ip)
    if (rows) rows.push(device)
    else byIp.set(device.ip, [device])
  }
  return byIp
})()

/** The rows at an address; empty for an address that is not in the table. */
export function devicesAt(ip: string): readonly DeviceDefinition[] {
  return devicesByIp.get(ip) ?? []
}

/** The distinct system names in plain code-unit order (no locale: upper-case letters before lower-case). */
export const deviceSystemNames: readonly string[] = Object.freeze(
  [...new Set(deviceDefinitions.map((d) => d.system))].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)),
)

/** The rows whose label names an HMI, in any letter case, in table order. */
export const hmiDeviceRows: readonly DeviceDefinition[] = Object.freeze(
  deviceDefinitions.filter((d) => d.name.toLowerCase().includes('hmi')),
)
