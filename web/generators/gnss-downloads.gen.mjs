// Stand-ins for the two vendor archives the GNSS set-up page offers under /downloads/: the real ones are not ours
// to ship. Each is a small ZIP archive of the real file's name holding one text that says what the real file is and
// where it comes from.
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import JSZip from 'jszip'

const FIXED_DATE = new Date(Date.UTC(2024, 0, 1))

const ARCHIVES = {
  'PocketMax4_4.0.0.2.zip': [
    'PocketMax4 4.0.0.2',
    'Dette er en erstatning for PocketMax4 4.0.0.2, programmet som konfigurerer ProNav V200S (Windows-',
    'installasjonspakke fra leverandøren). Det ekte arkivet følger ikke med ZELMO Intern; hent det fra',
    'leverandøren av kompasset.',
  ],
  'moxa-uport-1100-series-windows-11-and-windows-server-2022-whql-certified-driver-v4.3.zip': [
    'MOXA UPort 1100-serien, driver 4.3',
    'Dette er en erstatning for MOXAs Windows-driver (versjon 4.3, Windows 11 og Windows Server 2022) til',
    'USB/seriell-adapteren UPort 1150. Det ekte arkivet følger ikke med ZELMO Intern; hent det fra MOXA.',
  ],
}

export default async function generate(out) {
  const into = path.join(out, 'public', 'downloads')
  mkdirSync(into, { recursive: true })
  for (const [name, lines] of Object.entries(ARCHIVES)) {
    const zip = new JSZip()
    zip.file('LES-MEG.txt', lines.join('\r\n') + '\r\n', { date: FIXED_DATE })
    const bytes = await zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE', date: FIXED_DATE })
    writeFileSync(path.join(into, name), bytes)
  }
}
