/** The counter over a product table: "<shown> av <total> modeller vist". */
export function modelCounter(shown: number, total: number): string {
  return `${shown} av ${total} modeller vist`
}
