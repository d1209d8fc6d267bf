// Menu pages: one card per destination, each with an accent colour preset.
export type MenuPreset =
  'cyan' | 'blue' | 'green' | 'amber' | 'rose' | 'violet' | 'teal' | 'lime' | 'orange' | 'pink' | 'slate' | 'white'

export interface MenuCard {
  title: string
  description: string
  to: string
  preset: MenuPreset | string
}

const presets: Readonly<Record<string, { accent: string; border?: number }>> = {
  cyan: { accent: 'hsl(var(--primary))' },
  blue: { accent: 'hsl(var(--info))' },
  green: { accent: 'hsl(var(--success))' },
  amber: { accent: 'hsl(var(--warning))' },
  rose: { accent: 'hsl(350 86% 64%)' },
  violet: { accent: 'hsl(265 85% 70%)' },
  teal: { accent: 'hsl(171 78% 48%)' },
  lime: { accent: 'hsl(84 81% 55%)' },
  orange: { accent: 'hsl(24 95% 58%)' },
  pink: { accent: 'hsl(326 86% 66%)' },
  slate: { accent: 'hsl(215 20% 75%)', border: 38 },
  white: { accent: 'hsl(0 0% 100%)', border: 38 },
}

/** The card's accent colour and border strength (percent); an unknown preset takes the primary colour. */
export function presetStyle(preset: string): Record<string, string> {
  const { accent, border = 42 } = Object.hasOwn(presets, preset) ? presets[preset]! : presets.cyan!
  return { '--card-accent': accent, '--card-border': `${border}%` }
}

export const toolsMenuCards: readonly MenuCard[] = [
  { title: 'ZELMO AI', description: 'Still spørsmål til ZELMOs AI-assistent', to: '/tools/zelmo-ai', preset: 'violet' },
  {
    title: 'VNC Viewer',
    description: 'Koble til HMI med hurtigvalg eller IP-adresse',
    to: '/tools/vnc',
    preset: 'blue',
  },
  {
    title: 'FQ Autotune',
    description: 'DP-kurver, regulatorverdier og analyse av sprangrespons',
    to: '/tools/fq-autotune',
    preset: 'teal',
  },
  {
    title: 'Nettverksskanner',
    description: 'Skanner og analyserer nettverket',
    to: '/tools/network-scanner',
    preset: 'cyan',
  },
  {
    title: 'Winch Load Calculator',
    description: 'Beregner kalibreringsverdier på veieceller for vinsj',
    to: '/tools/winch-load-calculator',
    preset: 'blue',
  },
]

export const adminMenuCards: readonly MenuCard[] = [
  {
    title: 'Global AIS',
    description: 'MMSI-liste og gratis posisjonssporing utenfor Norge',
    to: '/admin/ais',
    preset: 'blue',
  },
  {
    title: 'Analyse',
    description: 'Besøk, brukere, skipsaktivitet og tidsbruk',
    to: '/admin/analytics',
    preset: 'cyan',
  },
  { title: 'Brukere', description: 'Administrer brukere og tilganger', to: '/admin/users', preset: 'cyan' },
  { title: 'Oppdateringer', description: 'Appversjoner og installasjon', to: '/admin/updates', preset: 'green' },
  { title: 'SDIR - Nye skip', description: 'Nye skip registrert i SDIR', to: '/admin/sdir/new-ships', preset: 'green' },
]
