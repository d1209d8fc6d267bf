// The accessibility checker axe-core, run in the page under test from the installed package's own file (no
// network). Findings come back as one line per element: "rule (impact) selector: summary".
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import type { Page } from 'playwright-core'

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8')

/** A finding that the page's own design fixes: the rule, a CSS selector of the elements it covers, and why. */
export interface KnownFinding {
  rule: string
  selector: string
  reason: string
}

/**
 * Rules whose findings count whatever their impact: one main landmark at the top level, headings in order and a
 * first-level one, no empty table header, and no two landmarks of one kind under one name.
 */
const STRUCTURE_RULES = [
  'landmark-one-main',
  'landmark-no-duplicate-main',
  'landmark-main-is-top-level',
  'heading-order',
  'page-has-heading-one',
  'empty-table-header',
  'landmark-unique',
]

/**
 * Runs the checker over the whole document and returns its critical and serious findings and those of the structure
 * rules, without those that match a known one. The checker's script is put into the page once per document.
 */
export async function seriousFindings(page: Page, known: readonly KnownFinding[]): Promise<string[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource)
  return page.evaluate(
    async ([allowed, structure]) => {
      type Node = { target: string[]; failureSummary?: string; impact?: string }
      type Result = { id: string; impact?: string; nodes: Node[] }
      const axe = (window as unknown as { axe: { run(c: Document, o: object): Promise<{ violations: Result[] }> } }).axe
      const { violations } = await axe.run(document, { resultTypes: ['violations'] })
      const lines: string[] = []
      for (const violation of violations) {
        for (const node of violation.nodes) {
          const impact = node.impact ?? violation.impact ?? ''
          if (impact !== 'critical' && impact !== 'serious' && !structure.includes(violation.id)) continue
          // Targets inside a shadow root or a frame come as a list; the last one names the element.
          const selector = node.target[node.target.length - 1]!
          const element = node.target.length === 1 ? document.querySelector(selector) : null
          if (element && allowed.some((k) => k.rule === violation.id && element.matches(k.selector))) continue
          const summary = (node.failureSummary ?? '').replace(/\s+/g, ' ').slice(0, 220)
          lines.push(`${violation.id} (${impact}) ${node.target.join(' >> ')}: ${summary}`)
        }
      }
      return lines
    },
    [known, STRUCTURE_RULES] as const,
  )
}
