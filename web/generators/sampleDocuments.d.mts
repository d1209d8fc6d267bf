export function samplePicture(): Buffer
export function handbookDocx(): Promise<Uint8Array>
export function longDocx(pages?: number): Promise<Uint8Array>
export const HOSTILE_OUTSIDE_ADDRESSES: string[]
export function hostileDocx(): Promise<Uint8Array>
export function samplePdf(titles: string[], colour?: [number, number, number]): Promise<Uint8Array>
export function sampleXlsx(): Promise<Uint8Array>
export function sampleZip(): Promise<Uint8Array>
export const SAMPLE_TEXTS: Record<string, string>
