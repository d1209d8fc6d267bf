// The administration pages in Chromium on the stand-in's large sample (2,000 accounts, 100,000 visits over 365 days
// by 200 users on 2,000 ships, 2,000 queued ships):
// - usage analytics over 365 days: the stand-in's reply time, and the page's own parse and render (from the reply's
//   last byte to the frame that shows it; budget 50 ms); a switch of the chart's metric (budget 16 ms, one frame);
// - user administration: a search keystroke and a sort change over 2,000 accounts (budget 50 ms each), and the one
//   keystroke that widens the search most, "nord" (200 accounts) to "no" (1,999);
// - review queue: a search keystroke over 2,000 queued ships (budget 50 ms).
// Run with bench/admin/run; starts the stand-in, the program and Chromium.
import { randomBytes } from "node:crypto";
import type { Page } from "playwright-core";
import { startStandin } from "../../e2e/standin/server";
import { sampleAccounts } from "../../e2e/standin/areas/adminUsers";
import { launchBrowser } from "../../e2e/support/browser";
import { startProgram } from "../../e2e/support/program";

process.env.ZELMO_STANDIN_ADMIN_SIZE = "large";
const rounds = Number(process.argv[2] ?? 5);
const secret = randomBytes(8).toString("hex");
const admin = {
  email: "bench.admin@zelmo.no",
  password: `pw-${secret}`,
  name: "Bench Admin",
  admin: true,
};

// Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
const PAINTED = `new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))`;

/** Sets a control's value as typed or chosen, then waits for the painted frame; milliseconds. */
const measureInput = (
  selector: string,
  value: string,
  event = "input",
) => `(async () => {
  const control = document.querySelector('.workspace-tab-page:not([hidden]) ${selector}')
  const start = performance.now()
  control.value = ${JSON.stringify(value)}
  control.dispatchEvent(new Event('${event}', { bubbles: true }))
  await ${PAINTED}
  return performance.now() - start
})()`;

/** A 365-day dashboard: the reply's time (request start to last byte) and the page's time after it. */
const measureDashboard = (start: string, end: string) => `(async () => {
  const root = document.querySelector('.workspace-tab-page:not([hidden]) .admin-analytics')
  const set = (selector, value) => {
    const input = root.querySelector(selector)
    input.value = value
    input.dispatchEvent(new Event('input', { bubbles: true }))
  }
  set('input[type="date"]', ${JSON.stringify(start)})
  set('input[type="date"][min]', ${JSON.stringify(end)})
  performance.clearResourceTimings()
  const before = root.querySelector('[data-testid="log-range"]')?.textContent
  root.querySelector('.filters button[type="submit"]').click()
  const period = ${JSON.stringify([start, end].map((day) => day.split("-").reverse().join(".")).join(" – "))}
  // Looked for at the start of every frame: the first frame that finds the dashboard paints it, and a task queued
  // then runs once that frame is painted (waiting for one more frame would add a whole frame to the figure).
  await new Promise((resolve) => {
    const shown = () => root.querySelector('[data-testid="analytics-period"]')?.textContent === period && !root.querySelector('[role="status"]')
    const check = () => (shown() ? setTimeout(resolve, 0) : requestAnimationFrame(check))
    requestAnimationFrame(check)
  })
  const done = performance.now()
  const entry = performance.getEntriesByType('resource').filter((e) => e.name.includes('/admin/analytics/dashboard')).pop()
  return { reply: entry.responseEnd - entry.startTime, page: done - entry.responseEnd, bytes: entry.encodedBodySize, before }
})()`;

function stats(list: number[]): string {
  const sorted = [...list].sort((a, b) => a - b);
  const q = (p: number) =>
    sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))].toFixed(
      1,
    );
  return `median ${q(0.5)} ms, max ${q(1)} ms`;
}

async function open(page: Page, hash: string, ready: string): Promise<void> {
  await page.evaluate((h) => (location.hash = h), hash);
  await page.waitForSelector(`.workspace-tab-page:not([hidden]) ${ready}`, {
    timeout: 120_000,
  });
}

const startedStandin = Date.now();
const standin = await startStandin({
  authPort: 18502,
  apiPort: 18500,
  testSecret: secret,
  users: [admin, ...sampleAccounts(true)],
});
console.log(
  `stand-in with the large sample ready in ${((Date.now() - startedStandin) / 1000).toFixed(1)} s`,
);
// ZELMO_BENCH_PROGRAM names another build of the program (e.g. the main branch's) to measure instead, as a peer.
const program = await startProgram(
  [],
  {},
  process.env.ZELMO_BENCH_PROGRAM || undefined,
);
const { browser, close } = await launchBrowser();
try {
  const page = await (
    await browser.newContext({ viewport: { width: 1400, height: 900 } })
  ).newPage();
  await page.goto(program.startUrl);
  await page.locator('input[name="username"]').fill(admin.email);
  await page.locator('input[name="password"]').fill(admin.password);
  await page.getByRole("button", { name: "Logg inn" }).click();
  await page.waitForFunction(() => !location.hash.startsWith("#/login"));

  // Usage analytics.
  await open(page, "#/admin/analytics", ".figure");
  // Node and Chromium run in the same zone: the page's "today" is this one.
  const dateKey = (date: Date) =>
    `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
  const now = new Date();
  now.setHours(12);
  const today = dateKey(now);
  now.setDate(now.getDate() - 365);
  const yearAgo = dateKey(now);
  const replies: number[] = [];
  const pages: number[] = [];
  const metrics: number[] = [];
  let bytes = 0;
  let total = "";
  for (let round = 0; round < rounds; round++) {
    // Alternate with a short range so that every round shows a new dashboard.
    await page.evaluate(measureDashboard(today, today));
    const result = (await page.evaluate(measureDashboard(yearAgo, today))) as {
      reply: number;
      page: number;
      bytes: number;
    };
    replies.push(result.reply);
    pages.push(result.page);
    bytes = result.bytes;
    total =
      (await page.locator('[data-testid="log-range"]').textContent()) ?? "";
    for (const metric of ["users", "duration", "visits"]) {
      metrics.push(
        (await page.evaluate(
          measureInput(".panel-head select", metric, "change"),
        )) as number,
      );
    }
  }
  console.log(
    `analytics, 365 days (${total.trim()}), ${rounds} rounds; reply ${(bytes / 1024).toFixed(0)} KiB`,
  );
  console.log(`  stand-in reply (request to last byte): ${stats(replies)}`);
  console.log(
    `  page parse and render after the reply: ${stats(pages)} (budget 50 ms)`,
  );
  console.log(
    `  chart metric switch to painted frame:  ${stats(metrics)} (budget 16 ms)`,
  );

  // User administration.
  await open(page, "#/admin/users", ".user-table tbody tr");
  const count = await page.locator(".count-line").textContent();
  const userKeys: number[] = [];
  const sorts: number[] = [];
  const widen: number[] = [];
  for (let round = 0; round < rounds; round++) {
    for (const text of ["n", "no", "nor", "nord", "nordm", "nord", "no", ""]) {
      userKeys.push(
        (await page.evaluate(
          measureInput("#admin-user-search", text),
        )) as number,
      );
    }
    for (const sort of ["recent", "name"]) {
      sorts.push(
        (await page.evaluate(
          measureInput("#admin-user-sort", sort, "change"),
        )) as number,
      );
    }
    await page.evaluate(measureInput("#admin-user-search", "nord"));
    widen.push(
      (await page.evaluate(measureInput("#admin-user-search", "no"))) as number,
    );
    await page.evaluate(measureInput("#admin-user-search", ""));
  }
  console.log(`users (${count?.trim()}), ${rounds} rounds`);
  console.log(
    `  search keystroke to painted frame: ${stats(userKeys)} (budget 50 ms)`,
  );
  console.log(
    `  sort change to painted frame:      ${stats(sorts)} (budget 50 ms)`,
  );
  console.log(
    `  widening "nord" -> "no" to painted frame: ${stats(widen)} (budget 50 ms)`,
  );

  // Review queue.
  await open(page, "#/admin/sdir/new-ships", ".queue-item");
  const queued = await page
    .locator('[data-testid="queue-count"]')
    .textContent();
  const queueKeys: number[] = [];
  for (let round = 0; round < rounds; round++) {
    for (const text of ["2", "25", "257", "2575", "25750", "ø", "øs", ""]) {
      queueKeys.push(
        (await page.evaluate(
          measureInput('input[placeholder="Søk navn eller MMSI …"]', text),
        )) as number,
      );
    }
  }
  console.log(`review queue (${queued?.trim()} ships), ${rounds} rounds`);
  console.log(
    `  search keystroke to painted frame: ${stats(queueKeys)} (budget 50 ms)`,
  );
} finally {
  await close();
  await program.stop();
  await standin.close();
}
