// The document library in Chromium with 2,000 extra files and a 200-page Word document:
//   docx click -> frame   from the click on the document's row to the load of the frame showing the converted page
//                         (the first round also loads the converter's chunk)
//   pandoc                pandoc's docx-to-HTML conversion of the same file, as the peer (process start included)
//   keystroke -> layout   from a keystroke in the search field until the list is filtered, redrawn and laid out
// Run with bench/documents/run [rounds]; it starts the stand-in, the program in serve mode and Chromium.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { longDocx } from "../../web/generators/sampleDocuments.mjs";
import { startStandin } from "../../e2e/standin/server";
import { launchBrowser } from "../../e2e/support/browser";
import { startProgram } from "../../e2e/support/program";

const rounds = Number(process.argv[2] ?? 3);
const EXTRA_FILES = 2000;
const LONG_NAME = "Vedlikeholdsmanual (200 sider)";
const secret = randomBytes(8).toString("hex");
const user = { email: "bench@zelmo.no", password: `pw-${secret}` };

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
// Clicks the named row and resolves with the milliseconds until the converted page's frame has loaded.
const clickToFrame = (name: string) => `new Promise((resolve) => {
  const row = [...document.querySelectorAll('.file-row')].find((r) => r.querySelector('.file-name')?.textContent === ${JSON.stringify(name)})
  const started = performance.now()
  const watch = () => {
    const frame = document.querySelector('iframe.preview-frame[srcdoc]')
    if (!frame) return requestAnimationFrame(watch)
    frame.addEventListener('load', () => resolve(performance.now() - started), { once: true })
  }
  row.click()
  requestAnimationFrame(watch)
})`;

// Types the text into the search field one key at a time; for each, the time from the input event until the list
// has been filtered, redrawn and laid out (the work the next frame waits for; a frame lasts 16.7 ms).
const typeAndTime = (text: string) => `(async () => {
  const field = document.querySelector('.search-field')
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set
  const times = []
  for (const value of ${JSON.stringify([...text].map((_, i) => text.slice(0, i + 1)))}) {
    const started = performance.now()
    setter.call(field, value)
    field.dispatchEvent(new Event('input', { bubbles: true }))
    // The page redraws in a microtask after the event; a message (no timer clamping) comes after it, and reading a
    // size then forces the layout.
    await new Promise((r) => { const c = new MessageChannel(); c.port1.onmessage = r; c.port2.postMessage(0) })
    void document.querySelector('.file-rows, .file-list-state').getBoundingClientRect().height
    times.push(performance.now() - started)
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
  }
  setter.call(field, '')
  field.dispatchEvent(new Event('input', { bubbles: true }))
  return times
})()`;

const until = (expression: string) => `new Promise((resolve) => {
  const check = () => (${expression}) ? resolve(true) : setTimeout(check, 20)
  check()
})`;

function pandocMs(file: string): number {
  const started = process.hrtime.bigint();
  execFileSync("pandoc", [
    "-f",
    "docx",
    "-t",
    "html",
    "-o",
    file.replace(/\.docx$/, ".html"),
    file,
  ]);
  return Number(process.hrtime.bigint() - started) / 1e6;
}

async function main() {
  process.env.ZELMO_STANDIN_FILES = String(EXTRA_FILES);
  const standin = await startStandin({
    authPort: 18502,
    apiPort: 18500,
    testSecret: secret,
    users: [user],
  });
  const program = await startProgram();
  const { browser, close } = await launchBrowser();
  const folder = mkdtempSync(path.join(tmpdir(), "documents-bench-"));
  try {
    const context = await browser.newContext({
      viewport: { width: 1400, height: 900 },
    });
    const page = await context.newPage();
    page.setDefaultTimeout(600_000);
    page.on(
      "console",
      (m) => m.type() === "error" && console.error("page:", m.text()),
    );
    await page.goto(program.startUrl);
    await page.locator('input[name="username"]').fill(user.email);
    await page.locator('input[name="password"]').fill(user.password);
    await page
      .locator(".login-view")
      .getByRole("button", { name: "Logg inn" })
      .click();
    await page.evaluate(until("!location.hash.startsWith('#/login')"));
    await page.evaluate("location.hash = '#/dokumenter/hr'");
    await page.evaluate(
      until(
        `document.querySelector('.file-count')?.textContent === '${EXTRA_FILES + 12} filer'`,
      ),
    );
    // Let the first file's preview settle before measuring.
    await page.evaluate(
      until("!document.querySelector('.preview-state[role=status]')"),
    );

    const docx: number[] = [];
    for (let r = 0; r < rounds; r++) {
      docx.push((await page.evaluate(clickToFrame(LONG_NAME))) as number);
      // Another file in between, so the next click converts afresh.
      await page.evaluate(clickToFrame("Personalhåndbok"));
    }

    const file = path.join(folder, "vedlikeholdsmanual.docx");
    writeFileSync(file, await longDocx(200));
    const pandoc: number[] = [];
    for (let r = 0; r < rounds; r++) pandoc.push(pandocMs(file));

    const keys: number[] = [];
    for (let r = 0; r < rounds; r++)
      keys.push(
        ...((await page.evaluate(typeAndTime("rapport 19"))) as number[]),
      );
    keys.sort((a, b) => a - b);

    const fmt = (list: number[]) => list.map((n) => n.toFixed(0)).join(", ");
    console.log(
      `library: ${EXTRA_FILES + 12} files; goals: docx click -> frame < 1500 ms, keystroke -> layout < 16.7 ms`,
    );
    console.log(
      `docx click -> frame (ms), rounds in order (first loads the converter): ${fmt(docx)}`,
    );
    console.log(`pandoc docx -> html (ms): ${fmt(pandoc)}`);
    const at = (q: number) =>
      keys[Math.min(keys.length - 1, Math.floor(q * keys.length))].toFixed(1);
    console.log(
      `keystroke -> layout (ms) over ${keys.length} keys: median ${at(0.5)}, p90 ${at(0.9)}, max ${at(1)}`,
    );
    await context.close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await close();
    await program.stop();
    await standin.close();
  }
}

await main();
