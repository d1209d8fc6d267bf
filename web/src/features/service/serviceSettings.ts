// Build settings of the service reference pages (see README.md).
import { trimTrailingSlashes } from '@/shell/service/baseUrls'

/** The maker's download site that serves the datasheet of the NX analogue I/O units (https; the build checks it). */
export const IO_DATASHEET_ORIGIN = trimTrailingSlashes(
  import.meta.env.VITE_IO_DATASHEET_ORIGIN ?? 'https://assets.omron.eu',
)
