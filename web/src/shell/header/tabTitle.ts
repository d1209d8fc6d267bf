/** The tab title a page header gives: "<eyebrow> · <title>" for a ticket number eyebrow, else the title; null when blank. */
export function headerTabTitle(title: string, eyebrow: string): string | null {
  if (!title.trim()) return null
  return eyebrow.startsWith('T-') && eyebrow !== title ? `${eyebrow} · ${title}` : title
}
