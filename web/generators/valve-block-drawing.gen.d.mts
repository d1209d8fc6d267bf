export const WIDTH: number
export const HEIGHT: number
export const LEGEND: [number, string, string][]
export default function generate(out: string): void
