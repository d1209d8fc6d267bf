import { describe, expect, it } from 'vitest'
import {
  deviceDefinitions,
  deviceIpsOutside250,
  devicesAt,
  deviceSystemNames,
  distinctDeviceIps,
  hmiDeviceRows,
} from '@/lib/deviceTable'

const label = (ip: string) => devicesAt(ip).map((d) => `${d.system}: ${d.name}`)

describe('the device table and its views', () => {
  it('holds 134 rows on the two automation subnets, each (system, name) once', () => {
    expect(deviceDefinitions).toHaveLength(134)
    expect(deviceDefinitions.filter((d) => d.ip.startsWith('192.168.250.'))).toHaveLength(125)
    expect(new Set(deviceDefinitions.map((d) => `${d.system}\u0000${d.name}`)).size).toBe(134)
    for (const d of deviceDefinitions) expect(d.ip).toMatch(/^192\.168\.25[01]\.\d{1,3}$/)
  })

  it('lists 113 distinct addresses in order of first appearance, 9 of them outside 192.168.250.x', () => {
    expect(distinctDeviceIps).toHaveLength(113)
    expect(distinctDeviceIps.slice(0, 5)).toEqual([
      '192.168.250.250',
      '192.168.250.251',
      '192.168.250.254',
      '192.168.251.1',
      '192.168.250.1',
    ])
    expect(deviceIpsOutside250).toEqual([
      '192.168.251.1',
      '192.168.251.2',
      '192.168.251.11',
      '192.168.251.12',
      '192.168.251.13',
      '192.168.251.14',
      '192.168.251.15',
      '192.168.251.16',
      '192.168.251.5',
    ])
  })

  it.each([
    ['192.168.250.1', ['DOLV: PLC Port 2', 'NUV DNV: PORT PLC', 'NUV DNV 2.0: PORT PLC']],
    ['192.168.250.10', ['DOLV: CS6', 'FQ Gammel: PLC']],
    ['192.168.250.20', ['DOLV: Inerface 4', 'FQ Gammel: PC/HMI']],
    ['192.168.250.251', ['Nettverk: Ring Switch', 'VJK - ABS: Switch A']],
    ['192.168.250.90', ['Winch: HMI Winch 5']],
    ['192.168.250.89', ['Winch: PLC Wich 5']],
    ['192.168.251.5', ['NUV DNV: STB.Nogva']],
    ['192.168.250.0', []],
    ['192.168.250.150', []],
    ['192.168.250.255', []],
  ])('rows at %s', (ip, rows) => {
    expect(label(ip)).toEqual(rows)
  })

  it('has 19 shared addresses', () => {
    expect(distinctDeviceIps.filter((ip) => devicesAt(ip).length > 1)).toHaveLength(19)
  })

  it('offers the 15 system names in code-unit order', () => {
    expect(deviceSystemNames).toEqual([
      'Custom',
      'DOLV',
      'Dekksutstyr',
      'FQ',
      'FQ Gammel',
      'HPU',
      'NUV',
      'NUV DNV',
      'NUV DNV 2.0',
      'Nettverk',
      'Styremaskin',
      'Thruster',
      'VJK - ABS',
      'VJK/LMX',
      'Winch',
    ])
  })

  it('has 45 HMI rows in 13 systems, none of Nettverk or Thruster', () => {
    expect(hmiDeviceRows).toHaveLength(45)
    const systems = new Set(hmiDeviceRows.map((d) => d.system))
    expect(systems.size).toBe(13)
    expect(systems.has('Nettverk') || systems.has('Thruster')).toBe(false)
    expect(hmiDeviceRows[0]).toEqual({ system: 'DOLV', name: 'HMI', ip: '192.168.251.2' })
  })
})
