// The ticket board in Chromium with 5,000 tickets from the stand-in: load to rows (navigation to the board until
// the first row is on screen) and keystroke to paint (a typed search character until the frame after the list
// changed). Budget: 100 ms per keystroke. Run with bench/tickets/run; starts the stand-in, the program and Chromium.
import { randomBytes } from "node:crypto";
import { startStandin } from "../../e2e/standin/server";
import { launchBrowser } from "../../e2e/support/browser";
import { startProgram } from "../../e2e/support/program";

const COUNT = Number(process.argv[2] ?? 5000);
const rounds = Number(process.argv[3] ?? 3);
const API = "http://127.0.0.1:18500";
const secret = randomBytes(8).toString("hex");
const user = {
  email: "bench@zelmo.no",
  password: `pw-${secret}`,
  name: "Bench Bruker",
};

async function control(path: string, body: unknown): Promise<void> {
  const reply = await fetch(`${API}/__test${path}`, {
    method: "POST",
    headers: { "x-standin-secret": secret, "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!reply.ok)
    throw new Error(`${path}: ${reply.status} ${await reply.text()}`);
}

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
// From the navigation to the board until the frame after the first row is on screen.
const MEASURE_LOAD = `new Promise((resolve) => {
  const start = performance.now()
  location.hash = '#/support'
  const check = () =>
    document.querySelector('.workspace-tab-page:not([hidden]) .board-row')
      ? requestAnimationFrame(() => resolve(performance.now() - start))
      : requestAnimationFrame(check)
  check()
})`;
// A search text put in as typed, until the frame that shows the new list has been painted.
const measureKey = (value: string) => `new Promise((resolve) => {
  const input = document.querySelector('.workspace-tab-page:not([hidden]) input[type="search"]')
  const start = performance.now()
  input.value = ${JSON.stringify(value)}
  input.dispatchEvent(new Event('input', { bubbles: true }))
  requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0))
})`;

const standin = await startStandin({
  authPort: 18502,
  apiPort: 18500,
  testSecret: secret,
  users: [user],
});
// ZELMO_BENCH_BASE names a second build of the program (e.g. the main branch's) measured in the same run, its rounds
// alternating with this build's, so a loaded machine slows both alike.
const builds: Array<[string, string | undefined]> = [["this build", undefined]];
if (process.env.ZELMO_BENCH_BASE)
  builds.push(["base build", process.env.ZELMO_BENCH_BASE]);
const { browser, close } = await launchBrowser();
const results = new Map(builds.map(([name]) => [name, { loads: [] as number[], keys: [] as number[] }]));

async function measureRound(programPath: string | undefined, into: { loads: number[]; keys: number[] }) {
  const program = await startProgram([], {}, programPath);
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  try {
    const page = await context.newPage();
    await page.goto(program.startUrl);
    await page.locator('input[name="username"]').fill(user.email);
    await page.locator('input[name="password"]').fill(user.password);
    await page.getByRole("button", { name: "Logg inn" }).click();
    await page.waitForFunction(() => !location.hash.startsWith("#/login"));
    await page.evaluate(() => localStorage.removeItem("zelmo:support:preferences:v1"));
    await page.evaluate(() => (location.hash = "#/hjem"));
    await page.reload();
    await page.waitForSelector(".workspace-tab-page");
    into.loads.push((await page.evaluate(MEASURE_LOAD)) as number);
    for (const text of [
      "t",
      "th",
      "thr",
      "thru",
      "thrus",
      "thrust",
      "thruste",
      "thruster",
      "thruster ",
      "thruster g",
    ]) {
      into.keys.push((await page.evaluate(measureKey(text))) as number);
    }
  } finally {
    await context.close();
    await program.stop();
  }
}

try {
  await control("/tickets/seed", { count: COUNT });
  for (let round = 0; round < rounds; round++) {
    const order = round % 2 ? [...builds].reverse() : builds;
    for (const [name, programPath] of order) await measureRound(programPath, results.get(name)!);
  }
  const median = (list: number[]) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const stats = (list: number[]) => {
    const sorted = [...list].sort((a, b) => a - b);
    const q = (p: number) =>
      sorted[
        Math.min(sorted.length - 1, Math.floor(p * sorted.length))
      ].toFixed(0);
    return `median ${q(0.5)} ms, p95 ${q(0.95)} ms, max ${q(1)} ms`;
  };
  console.log(`board with ${COUNT} tickets in Chromium, ${rounds} rounds`);
  for (const [name] of builds) {
    const { loads, keys } = results.get(name)!;
    console.log(`${name}: load to rows:       ${stats(loads)}`);
    console.log(`${name}: keystroke to paint: ${stats(keys)} (budget 100 ms)`);
  }
  if (builds.length === 2) {
    const [a, b] = builds.map(([name]) => results.get(name)!);
    console.log(
      `ratio this/base (medians): load ${(median(a.loads) / median(b.loads)).toFixed(2)}, keystroke ${(median(a.keys) / median(b.keys)).toFixed(2)}`,
    );
  }
} finally {
  await close();
  await standin.close();
}
