// Which drawn ship arrow is under the pointer: the screen positions of the arrows of one canvas drawing, sorted into
// square cells so a lookup only looks at the cells the hit circle touches. Later arrows are drawn on top of earlier
// ones, so among the arrows in reach the one drawn last wins.

export class ShipHitGrid {
  private readonly cells = new Map<number, number[]>()
  private readonly xs: number[] = []
  private readonly ys: number[] = []

  /** `cellSize` should be at least the hit radius, so a lookup reads at most 3 × 3 cells. */
  constructor(private readonly cellSize = 32) {}

  private key(cx: number, cy: number): number {
    // Cells of screens up to some 3 million pixels across fit in one number without clashes.
    return cx * 65536 + cy
  }

  /** Adds the arrow drawn at (x, y) as the next one on top; returns its index (the order of drawing). */
  add(x: number, y: number): number {
    const index = this.xs.length
    this.xs.push(x)
    this.ys.push(y)
    const key = this.key(Math.floor(x / this.cellSize), Math.floor(y / this.cellSize))
    const cell = this.cells.get(key)
    if (cell) cell.push(index)
    else this.cells.set(key, [index])
    return index
  }

  get size(): number {
    return this.xs.length
  }

  clear(): void {
    this.cells.clear()
    this.xs.length = 0
    this.ys.length = 0
  }

  /** The index of the topmost arrow whose centre lies within `radius` of (x, y), or -1 when none does. */
  hit(x: number, y: number, radius: number): number {
    const r2 = radius * radius
    let best = -1
    const x0 = Math.floor((x - radius) / this.cellSize)
    const x1 = Math.floor((x + radius) / this.cellSize)
    const y0 = Math.floor((y - radius) / this.cellSize)
    const y1 = Math.floor((y + radius) / this.cellSize)
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        const cell = this.cells.get(this.key(cx, cy))
        if (!cell) continue
        for (const index of cell) {
          if (index <= best) continue
          const dx = this.xs[index] - x
          const dy = this.ys[index] - y
          if (dx * dx + dy * dy <= r2) best = index
        }
      }
    }
    return best
  }
}
