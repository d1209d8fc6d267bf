// The document library in Chromium with 2,000 extra files and a 200-page Word document:
//   docx click -> frame   from the click on the document's row to the load of the frame showing the converted page:
//                         the first view in a fresh page (loads the converter), and the same document shown again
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
// Clicks the named row and resolves with the milliseconds until the converted page's frame has loaded, and of those
// the ones from the frame's appearance to its load (parsing the page). The list renders only the rows near its
// visible part, so the row is first searched for.
const clickToFrame = (name: string) => `new Promise(async (resolve) => {
  const field = document.querySelector('.search-field')
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, ${JSON.stringify(name)})
  field.dispatchEvent(new Event('input', { bubbles: true }))
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
  const row = [...document.querySelectorAll('.file-row')].find((r) => r.querySelector('.file-name')?.textContent === ${JSON.stringify(name)})
  const started = performance.now()
  const watch = () => {
    const frame = document.querySelector('iframe.preview-frame[srcdoc]')
    if (!frame) return requestAnimationFrame(watch)
    const shown = performance.now()
    frame.addEventListener('load', () => resolve([performance.now() - started, performance.now() - shown]), { once: true })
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

// ZELMO_BENCH_BASE names a second build of the program (e.g. the main branch's): its keystroke rounds alternate with
// this build's in the same run, so a loaded machine slows both alike.
async function openLibrary(
  browser: Awaited<ReturnType<typeof launchBrowser>>["browser"],
  programPath?: string,
) {
  const program = await startProgram([], {}, programPath);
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
  return {
    page,
    close: async () => {
      await context.close();
      await program.stop();
    },
  };
}

async function main() {
  process.env.ZELMO_STANDIN_FILES = String(EXTRA_FILES);
  const standin = await startStandin({
    authPort: 18502,
    apiPort: 18500,
    testSecret: secret,
    users: [user],
  });
  const { browser, close } = await launchBrowser();
  const folder = mkdtempSync(path.join(tmpdir(), "documents-bench-"));
  const base = process.env.ZELMO_BENCH_BASE;
  try {
    // Each round a fresh program and page: the first view converts (and loads the converter); the document shown
    // again after another file comes from the page's store of converted documents.
    const docx: number[] = [];
    const frameParse: number[] = [];
    const again: number[] = [];
    for (let r = 0; r < rounds; r++) {
      const session = await openLibrary(browser);
      const [total, parse] = (await session.page.evaluate(clickToFrame(LONG_NAME))) as number[];
      docx.push(total);
      frameParse.push(parse);
      await session.page.evaluate(clickToFrame("Personalhåndbok"));
      again.push(((await session.page.evaluate(clickToFrame(LONG_NAME))) as number[])[0]);
      await session.close();
    }
    const { page, close: closeLibrary } = await openLibrary(browser);

    const file = path.join(folder, "vedlikeholdsmanual.docx");
    writeFileSync(file, await longDocx(200));
    const pandoc: number[] = [];
    for (let r = 0; r < rounds; r++) pandoc.push(pandocMs(file));

    const keys: number[] = [];
    const baseKeys: number[] = [];
    // With a base build to compare, only the alternating sessions below count.
    for (let r = 0; r < (base ? 0 : rounds); r++)
      keys.push(
        ...((await page.evaluate(typeAndTime("rapport 19"))) as number[]),
      );
    await closeLibrary();
    // Then alternating sessions of both builds, a fresh program each.
    if (base)
      for (let r = 0; r < rounds; r++)
        for (const [programPath, into] of (r % 2
          ? [[base, baseKeys], [undefined, keys]]
          : [[undefined, keys], [base, baseKeys]]) as Array<[string | undefined, number[]]>) {
          const session = await openLibrary(browser, programPath);
          into.push(
            ...((await session.page.evaluate(typeAndTime("rapport 19"))) as number[]),
          );
          await session.close();
        }
    keys.sort((a, b) => a - b);
    baseKeys.sort((a, b) => a - b);

    const fmt = (list: number[]) => list.map((n) => n.toFixed(0)).join(", ");
    console.log(
      `library: ${EXTRA_FILES + 12} files; goals: docx click -> frame < 1500 ms, keystroke -> layout < 16.7 ms`,
    );
    console.log(`docx click -> frame, first view (ms): ${fmt(docx)}`);
    console.log(`  of which the frame's parse, appearance -> load (ms): ${fmt(frameParse)}`);
    console.log(`docx click -> frame, shown again after another file (ms): ${fmt(again)}`);
    console.log(`pandoc docx -> html (ms): ${fmt(pandoc)}`);
    const at = (list: number[], q: number) =>
      list[Math.min(list.length - 1, Math.floor(q * list.length))];
    const line = (name: string, list: number[]) =>
      console.log(
        `${name}: keystroke -> layout (ms) over ${list.length} keys: median ${at(list, 0.5).toFixed(1)}, p90 ${at(list, 0.9).toFixed(1)}, max ${at(list, 1).toFixed(1)}`,
      );
    line("this build", keys);
    if (base) {
      line("base build", baseKeys);
      console.log(
        `ratio this/base (medians): ${(at(keys, 0.5) / at(baseKeys, 0.5)).toFixed(3)}`,
      );
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
    await close();
    await standin.close();
  }
}

await main();
