export class Picture {
  constructor(width: number, height: number)
  readonly width: number
  readonly height: number
  pixels: Buffer
  set(x: number, y: number, colour: [number, number, number]): void
  fill(x: number, y: number, w: number, h: number, colour: number[]): void
  text(x: number, y: number, text: string, colour: number[], scale?: number): void
  png(): Buffer
}
export function seeded(seed: number): () => number
export function write(file: string, bytes: Uint8Array): void
export function magick(args: string[], file: string): void
