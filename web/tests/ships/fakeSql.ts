// A recording stand-in for the shell's SQL service: statements are answered one at a time, a macrotask later
// each (so other work can slip between them, as between real calls), and a chosen statement can fail.
import type { SqlStatements } from '@/features/ships/shipDatabase'
import type { StatementOptions } from '@/host/sql'

export type Statement = [query: string, values: unknown[]]

export class FakeSql implements SqlStatements {
  readonly log: Statement[] = []
  /** Gives a failure text for a statement that should fail, else undefined. */
  failWhen: (query: string, values: unknown[], index: number) => string | undefined = () => undefined
  rows: Record<string, unknown>[] = []
  /** Whether each logged statement was marked as its transaction's. */
  readonly marked: boolean[] = []
  /** The most statements sent and not yet answered at one time. */
  mostInFlight = 0
  private inFlight = 0

  private async answer(query: string, values: unknown[], options: StatementOptions = {}): Promise<void> {
    const index = this.log.length
    this.log.push([query, values])
    this.marked.push(options.inTransaction === true)
    this.mostInFlight = Math.max(this.mostInFlight, ++this.inFlight)
    await new Promise((resolve) => setTimeout(resolve, 0))
    this.inFlight--
    const failure = this.failWhen(query, values, index)
    // The SQL service rejects with its bare error text.
    if (failure !== undefined) throw failure
  }

  async execute(query: string, values: unknown[] = [], options?: StatementOptions): Promise<unknown> {
    await this.answer(query, values, options)
    return { rowsAffected: 0, lastInsertId: 0 }
  }

  async select<Row = Record<string, unknown>>(
    query: string,
    values: unknown[] = [],
    options?: StatementOptions,
  ): Promise<Row[]> {
    await this.answer(query, values, options)
    return this.rows as Row[]
  }

  queries(): string[] {
    return this.log.map(([query]) => query)
  }
}
