// Build settings of the company service's addresses and of outside sites the pages link to (see README.md).
interface ImportMetaEnv {
  readonly VITE_AUTH_API_BASE?: string
  readonly VITE_API_BASE_V3?: string
  readonly VITE_API_BASE_V1?: string
  readonly VITE_IO_DATASHEET_ORIGIN?: string
  readonly VITE_MAP_STREET_TILES?: string
  readonly VITE_MAP_DARK_TILES?: string
  readonly VITE_MAP_SATELLITE_TILES?: string
}
