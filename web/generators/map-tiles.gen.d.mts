export const TILE_STYLES: string[]
export function tilePng(style: string, z: number, x: number, y: number): Buffer
export default function generate(out: string): void
