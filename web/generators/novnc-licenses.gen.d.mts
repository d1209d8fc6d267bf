/** Served name below /licenses/novnc/: the file in the installed npm package. */
export const NOVNC_LICENCE_FILES: Readonly<Record<string, string>>
export const inputs: string[]
export default function generate(out: string): void
