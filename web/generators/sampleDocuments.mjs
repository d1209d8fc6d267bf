// Sample files of the document library, made in memory for the stand-in service and the tests: Word documents
// (an ordinary one with headings, a table and a picture; a hostile one; a long one), PDFs, UTF-8 text files, a
// spreadsheet and a ZIP archive. Same code, same bytes: fixed dates, no randomness.
import {
  AlignmentType,
  Document,
  HeadingLevel,
  ImageRun,
  Packer,
  Paragraph,
  Table,
  TableCell,
  TableRow,
  TextRun,
} from 'docx'
import JSZip from 'jszip'
import { PDFDocument, StandardFonts, rgb } from 'pdf-lib'
import { Picture } from './lib.mjs'

const FIXED_DATE = new Date('2026-03-05T08:00:00Z')
const ZIP_OPTIONS = { type: 'uint8array', compression: 'DEFLATE', date: FIXED_DATE }

/** A small PNG: a teal field with a red square in its middle. */
export function samplePicture() {
  const picture = new Picture(64, 48)
  picture.fill(0, 0, 64, 48, [20, 184, 166])
  picture.fill(20, 12, 24, 24, [220, 38, 38])
  return picture.png()
}

const cell = (text, bold = false) =>
  new TableCell({ children: [new Paragraph({ children: [new TextRun({ text, bold })] })] })

function docxCore(children) {
  return new Document({
    creator: 'ZELMO Intern',
    title: 'Eksempeldokument',
    // The package's own dates would otherwise be the time of the run.
    features: {},
    sections: [{ children }],
  })
}

async function packDocx(document) {
  // Packer writes the creation time into the core properties; rewrite them to a fixed date.
  const zip = await JSZip.loadAsync(await Packer.toBuffer(document))
  const core = zip.file('docProps/core.xml')
  if (core) {
    const text = (await core.async('string')).replace(
      /\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z/g,
      '2026-03-05T08:00:00Z',
    )
    zip.file('docProps/core.xml', text)
  }
  for (const entry of Object.values(zip.files)) entry.date = FIXED_DATE
  return zip.generateAsync(ZIP_OPTIONS)
}

/** The ordinary staff handbook: headings, a table, an embedded picture and Norwegian letters. */
export function handbookDocx() {
  return packDocx(
    docxCore([
      new Paragraph({ text: 'Personalhåndbok for ZELMO', heading: HeadingLevel.HEADING_1 }),
      new Paragraph({ text: 'Arbeidstid og fravær', heading: HeadingLevel.HEADING_2 }),
      new Paragraph('Alle ansatte fører timer i systemet. Blåbærsyltetøy på fredager, æøå ÆØÅ.'),
      new Table({
        rows: [
          new TableRow({ children: [cell('Ordning', true), cell('Varighet', true)] }),
          new TableRow({ children: [cell('Ferie'), cell('25 dager')] }),
          new TableRow({ children: [cell('Egenmelding'), cell('3 dager')] }),
        ],
      }),
      new Paragraph({ text: 'Logo', heading: HeadingLevel.HEADING_2 }),
      new Paragraph({
        alignment: AlignmentType.CENTER,
        children: [new ImageRun({ type: 'png', data: samplePicture(), transformation: { width: 128, height: 96 } })],
      }),
    ]),
  )
}

/** A long document of `pages` pages of text, each with a heading and a small table. */
export function longDocx(pages = 200) {
  const children = []
  for (let page = 1; page <= pages; page++) {
    children.push(
      new Paragraph({
        text: `Kapittel ${page}: Vedlikehold`,
        heading: HeadingLevel.HEADING_2,
        pageBreakBefore: page > 1,
      }),
    )
    for (let p = 0; p < 8; p++)
      children.push(
        new Paragraph(
          `Avsnitt ${p + 1}. Kontroller trykket på ventilblokka før løft, og før inn målingene i skjemaet. ` +
            'Smør lagrene hver måned; sjekk at bremsen slipper jevnt og at det ikke er lekkasje ved koblingene. ' +
            'Særlig viktig på fartøy i drift nær kysten, der salt og væte sliter på utstyret.',
        ),
      )
    children.push(
      new Table({
        rows: [
          new TableRow({ children: [cell('Punkt', true), cell('Verdi', true)] }),
          new TableRow({ children: [cell('Trykk'), cell(`${180 + (page % 20)} bar`)] }),
        ],
      }),
    )
  }
  return packDocx(docxCore(children))
}

const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
const R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
const REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'

/** Addresses outside the test network that a hostile document points at; nothing may ever ask for them. */
export const HOSTILE_OUTSIDE_ADDRESSES = ['http://203.0.113.7/spor.png', 'http://203.0.113.8/felt']

/**
 * A DOCX written by hand to test the preview's defences: a picture linked from outside, a javascript: hyperlink,
 * a content-control checkbox (which the converter turns into an input), a field with a hyperlink instruction,
 * and an embedded picture that must still show.
 */
export async function hostileDocx() {
  const zip = new JSZip()
  zip.file(
    '[Content_Types].xml',
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>' +
      '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>' +
      '</Types>',
  )
  zip.file(
    '_rels/.rels',
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
      `<Relationship Id="rId1" Type="${REL}/officeDocument" Target="word/document.xml"/></Relationships>`,
  )
  zip.file(
    'word/_rels/document.xml.rels',
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
      `<Relationship Id="rIdOutside" Type="${REL}/image" Target="${HOSTILE_OUTSIDE_ADDRESSES[0]}" TargetMode="External"/>` +
      `<Relationship Id="rIdInside" Type="${REL}/image" Target="media/inne.png"/>` +
      `<Relationship Id="rIdScript" Type="${REL}/hyperlink" Target="javascript:alert(document.domain)" TargetMode="External"/>` +
      `</Relationships>`,
  )
  zip.file('word/media/inne.png', samplePicture())
  const picture = (attribute, id, name) =>
    '<w:r><w:drawing><wp:inline xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">' +
    `<wp:extent cx="609600" cy="457200"/><wp:docPr id="${id}" name="${name}" descr="${name}"/>` +
    '<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">' +
    '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">' +
    '<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">' +
    `<pic:nvPicPr><pic:cNvPr id="${id}" name="${name}"/><pic:cNvPicPr/></pic:nvPicPr>` +
    `<pic:blipFill><a:blip ${attribute}/></pic:blipFill><pic:spPr/></pic:pic>` +
    '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>'
  zip.file(
    'word/document.xml',
    `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>` +
      `<w:document xmlns:w="${W}" xmlns:r="${R}" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>` +
      '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t>Skjema med feller</w:t></w:r></w:p>' +
      `<w:p>${picture('r:link="rIdOutside"', 1, 'Ekstern')}</w:p>` +
      `<w:p>${picture('r:embed="rIdInside"', 2, 'Innebygd')}</w:p>` +
      '<w:p><w:hyperlink r:id="rIdScript"><w:r><w:t>Klikk her</w:t></w:r></w:hyperlink></w:p>' +
      '<w:sdt><w:sdtPr><w14:checkbox><w14:checked w14:val="1"/></w14:checkbox></w:sdtPr>' +
      '<w:sdtContent><w:p><w:r><w:t>☒</w:t></w:r><w:r><w:t xml:space="preserve"> Godkjent</w:t></w:r></w:p></w:sdtContent></w:sdt>' +
      '<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r>' +
      `<w:r><w:instrText xml:space="preserve"> HYPERLINK "${HOSTILE_OUTSIDE_ADDRESSES[1]}" </w:instrText></w:r>` +
      '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Feltlenke</w:t></w:r>' +
      '<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>' +
      '<w:p><w:r><w:t>Slutt på skjemaet, æøå.</w:t></w:r></w:p>' +
      '</w:body></w:document>',
  )
  for (const entry of Object.values(zip.files)) entry.date = FIXED_DATE
  return zip.generateAsync(ZIP_OPTIONS)
}

/** A PDF of one A4 page per given title: the title and body text above a large coloured square. */
export async function samplePdf(titles, colour = [0.86, 0.15, 0.15]) {
  const pdf = await PDFDocument.create()
  pdf.setCreationDate(FIXED_DATE)
  pdf.setModificationDate(FIXED_DATE)
  pdf.setProducer('ZELMO Intern')
  pdf.setCreator('ZELMO Intern')
  const font = await pdf.embedFont(StandardFonts.Helvetica)
  for (const title of titles) {
    const page = pdf.addPage([595, 842])
    page.drawText(title, { x: 50, y: 780, size: 24, font })
    page.drawText('Sikkerhetsrutiner for verksted og fartøy: æøå ÆØÅ.', { x: 50, y: 740, size: 12, font })
    page.drawRectangle({ x: 100, y: 250, width: 395, height: 395, color: rgb(...colour) })
  }
  return pdf.save({ useObjectStreams: false })
}

/** A minimal spreadsheet in the Office format. */
export function sampleXlsx() {
  const zip = new JSZip()
  const ns = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
  zip.file(
    '[Content_Types].xml',
    '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>' +
      '</Types>',
  )
  zip.file(
    '_rels/.rels',
    `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>`,
  )
  zip.file(
    'xl/workbook.xml',
    `<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="${ns}" xmlns:r="${R}"><sheets><sheet name="Timer" sheetId="1" r:id="rId1"/></sheets></workbook>`,
  )
  zip.file(
    'xl/_rels/workbook.xml.rels',
    `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="${REL}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>`,
  )
  zip.file(
    'xl/worksheets/sheet1.xml',
    `<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="${ns}"><sheetData>` +
      '<row r="1"><c r="A1" t="inlineStr"><is><t>Uke</t></is></c><c r="B1" t="inlineStr"><is><t>Timer</t></is></c></row>' +
      '<row r="2"><c r="A2"><v>10</v></c><c r="B2"><v>37.5</v></c></row></sheetData></worksheet>',
  )
  for (const entry of Object.values(zip.files)) entry.date = FIXED_DATE
  return zip.generateAsync(ZIP_OPTIONS)
}

/** A ZIP archive of two small text files. */
export function sampleZip() {
  const zip = new JSZip()
  zip.file('les-meg.txt', 'Maler for rapporter, æøå.\n', { date: FIXED_DATE })
  zip.file('maler/rapport.md', '# Rapport\n\n- Punkt én\n', { date: FIXED_DATE })
  return zip.generateAsync(ZIP_OPTIONS)
}

export const SAMPLE_TEXTS = {
  'rutiner.txt': 'Rutiner for verkstedet\n\nHusk verneutstyr. Blåbær, ærfugl og øl på fredag: æøå ÆØÅ.\n',
  'readme.md': '# Oppstart\n\n**Ny ansatt?** Les dette først: æøå.\n',
  'server.log': '2026-03-05 08:00:01 INFO Oppstart fullført\n2026-03-05 08:00:02 WARN Kø på «synk»: 3 elementer\n',
  'timer.csv': 'navn;timer;avdeling\nØyvind Ås;37,5;Verksted\nÆrlig Åse;40;Kontor\n',
}
