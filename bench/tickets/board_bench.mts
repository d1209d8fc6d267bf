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
const program = await startProgram();
const { browser, close } = await launchBrowser();
try {
  await control("/tickets/seed", { count: COUNT });
  const page = await (
    await browser.newContext({ viewport: { width: 1400, height: 900 } })
  ).newPage();
  await page.goto(program.startUrl);
  await page.locator('input[name="username"]').fill(user.email);
  await page.locator('input[name="password"]').fill(user.password);
  await page.getByRole("button", { name: "Logg inn" }).click();
  await page.waitForFunction(() => !location.hash.startsWith("#/login"));

  const loads: number[] = [];
  const keys: number[] = [];
  for (let round = 0; round < rounds; round++) {
    await page.evaluate(() =>
      localStorage.removeItem("zelmo:support:preferences:v1"),
    );
    await page.evaluate(() => (location.hash = "#/hjem"));
    await page.reload();
    await page.waitForSelector(".workspace-tab-page");
    const loadMs = (await page.evaluate(MEASURE_LOAD)) as number;
    loads.push(loadMs);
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
      keys.push((await page.evaluate(measureKey(text))) as number);
    }
  }
  const stats = (list: number[]) => {
    const sorted = [...list].sort((a, b) => a - b);
    const q = (p: number) =>
      sorted[
        Math.min(sorted.length - 1, Math.floor(p * sorted.length))
      ].toFixed(0);
    return `median ${q(0.5)} ms, p95 ${q(0.95)} ms, max ${q(1)} ms`;
  };
  console.log(`board with ${COUNT} tickets in Chromium, ${rounds} rounds`);
  console.log(`load to rows:       ${stats(loads)}`);
  console.log(`keystroke to paint: ${stats(keys)} (budget 100 ms)`);
} finally {
  await close();
  await program.stop();
  await standin.close();
}
