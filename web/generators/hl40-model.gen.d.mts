export const MODEL_FILE: string
export const FULL_VERTICES: number
export const FULL_TRIANGLES: number
export const ANNOTATION_POINTS: { point: [number, number, number]; axis: string; base: number }[]
export function hl40Model(options?: { detail?: number }): string
export default function generate(out: string): void
