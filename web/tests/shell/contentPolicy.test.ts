import { describe, expect, it } from 'vitest'
import { fetchDirectives, policySource } from '../../build/contentPolicy'

describe("the page's content policy", () => {
  it('with the default settings names the stand-in, data:/blob: pictures and the loopback WebSockets', () => {
    expect(fetchDirectives({})).toBe(
      "default-src 'self'; " +
        "img-src 'self' data: blob: http://127.0.0.1:18502 http://127.0.0.1:18500; " +
        "connect-src 'self' blob: data: http://127.0.0.1:18502 http://127.0.0.1:18500 ws://127.0.0.1:*; " +
        "worker-src 'self' blob:; frame-src 'self' blob:; style-src 'self' 'unsafe-inline'; font-src 'self' data:",
    )
  })

  it("of a release build names the service's and the tile services' origins", () => {
    const directives = fetchDirectives({
      VITE_AUTH_API_BASE: 'https://auth.zelmo.example/api/',
      VITE_API_BASE_V3: 'https://service.example:8500/api/v3',
      VITE_API_BASE_V1: 'https://service.example:8500/api/v1',
      VITE_MAP_STREET_TILES: 'https://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png',
      VITE_MAP_DARK_TILES: 'https://tiles.stadiamaps.com/tiles/alidade_smooth_dark/{z}/{x}/{y}{r}.png',
      VITE_MAP_SATELLITE_TILES:
        'https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}',
    }).split('; ')
    expect(directives).toContain(
      "img-src 'self' data: blob: https://auth.zelmo.example https://service.example:8500 " +
        'https://*.tile.openstreetmap.org https://tiles.stadiamaps.com https://server.arcgisonline.com',
    )
    expect(directives).toContain(
      "connect-src 'self' blob: data: https://auth.zelmo.example https://service.example:8500 ws://127.0.0.1:*",
    )
  })

  it.each([
    ['HTTPS://Service.Example:8500/api', 'https://service.example:8500'],
    ['https://{s}.tile.example/{z}', 'https://*.tile.example'],
    ['', null],
    ['/api/v3', null],
    ['javascript:alert(1)', null],
    ["https://a.example;script-src 'unsafe-inline'/x", null],
    ['https://a.example x/y', null],
  ])('the source of %j is %j', (address, source) => {
    expect(policySource(address)).toBe(source)
  })
})
