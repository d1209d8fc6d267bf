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
// the ones from the frame's appearance to its load (parsing the page). The row is first searched for (the list may
// render only the rows near its visible part).
const clickToFrame = (name: string) => `new Promise(async (resolve) => {
  const field = document.querySelector('.search-field')
  // A search that shows every Word document: the selected one stays selected, so the click alone changes the preview.
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, 'docx')
  field.dispatchEvent(new Event('input', { bubbles: true }))
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))
  const row = [...document.querySelectorAll('.file-row')].find((r) => r.querySelector('.file-name')?.textContent === ${JSON.stringify(name)})
  performance.clearMeasures()
  const started = performance.now()
  // The frame is watched for by its insertion, not by polling each animation frame: a poll would make the page draw
  // every frame while the document converts, which costs the conversion time when it runs off the page's thread.
  const watch = () => {
    const frame = document.querySelector('iframe.preview-frame[srcdoc]')
    if (!frame) return
    observer.disconnect()
    const shown = performance.now()
    frame.addEventListener('load', () => {
      const steps = Object.fromEntries(performance.getEntriesByType('measure')
        .filter((m) => m.name.startsWith('docx-preview:')).map((m) => [m.name.slice(13), Math.round(m.duration)]))
      resolve([performance.now() - started, performance.now() - shown, shown - started, steps])
    }, { once: true })
  }
  const observer = new MutationObserver(watch)
  observer.observe(document.querySelector('.preview-pane'), { childList: true, subtree: true, attributes: true })
  row.click()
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

// ZELMO_BENCH_BASE names a second build of the program (e.g. the main branch's): its document and keystroke rounds
// alternate with this build's in the same run, so a loaded machine slows both alike.
async function openLibrary(
  browser: Awaited<ReturnType<typeof launchBrowser>>["browser"],
  programPath?: string,
) {
  const program = await startProgram([], {}, programPath);
  const context = await browser.newContext({
    viewport: { width: 1400, height: 900 },
  });
  const page = await context.newPage();
  page.setDefaultTimeout(120_000);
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
    // again after another file comes from the page's store of converted documents. With a base build, its rounds
    // alternate with this build's.
    type DocxRounds = { docx: number[]; frameParse: number[]; again: number[]; steps: string[] };
    const emptyRounds = (): DocxRounds => ({ docx: [], frameParse: [], again: [], steps: [] });
    const mine = emptyRounds();
    const theirs = emptyRounds();
    for (let r = 0; r < rounds; r++)
      for (const [programPath, into] of (base
        ? r % 2
          ? [[base, theirs], [undefined, mine]]
          : [[undefined, mine], [base, theirs]]
        : [[undefined, mine]]) as Array<[string | undefined, DocxRounds]>) {
        const session = await openLibrary(browser, programPath);
        const [total, parse, appear, step] = (await session.page.evaluate(clickToFrame(LONG_NAME))) as [
          number,
          number,
          number,
          Record<string, number>,
        ];
        into.docx.push(total);
        into.frameParse.push(parse);
        into.steps.push(
          `${Object.entries(step).map(([name, ms]) => `${name} ${ms}`).join(', ')}; click -> frame shown ${appear.toFixed(0)}, frame parse ${parse.toFixed(0)}`,
        );
        await session.page.evaluate(clickToFrame("Personalhåndbok"));
        into.again.push(((await session.page.evaluate(clickToFrame(LONG_NAME))) as number[])[0]);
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
    for (const [name, into] of (base ? [["this build", mine], ["base build", theirs]] : [["", mine]]) as Array<
      [string, DocxRounds]
    >) {
      const label = name ? `${name}: ` : "";
      console.log(`${label}docx click -> frame, first view (ms): ${fmt(into.docx)}`);
      console.log(`  of which the frame's parse, appearance -> load (ms): ${fmt(into.frameParse)}`);
      for (const line of into.steps) console.log(`  steps (ms): ${line}`);
      console.log(`${label}docx click -> frame, shown again after another file (ms): ${fmt(into.again)}`);
    }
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
