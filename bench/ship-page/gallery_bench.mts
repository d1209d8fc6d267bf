// The ship page's gallery with 60 pictures (40 of the ship, 20 of its tickets, about 200 KB each) from the stand-in:
// the time from the navigation to the page until every tile's picture is decoded (budget 1.5 s), and the object
// URLs alive after N refreshes (only the shown 60) and after the tab is closed (none). Run with bench/ship-page/run.
import { randomBytes } from "node:crypto";
import { startStandin } from "../../e2e/standin/server";
import { samplePhoto } from "../../e2e/standin/areas/shipMedia";
import { launchBrowser } from "../../e2e/support/browser";
import { startProgram } from "../../e2e/support/program";

const REFRESHES = Number(process.argv[2] ?? 10);
const SHIP = 4;
const SHIP_PICTURES = 40;
const TICKETS = 4;
const PER_TICKET = 5;
const BYTES = 200_000;
const API = "http://127.0.0.1:18500";
const AUTH = "http://127.0.0.1:18502";
const secret = randomBytes(8).toString("hex");
const user = { email: "bench@zelmo.no", password: `pw-${secret}`, name: "Bench Bruker" };

async function control<T>(path: string, body: unknown): Promise<T> {
  const reply = await fetch(`${API}/__test${path}`, {
    method: "POST",
    headers: { "x-standin-secret": secret, "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`${path}: ${reply.status} ${await reply.text()}`);
  return ((await reply.json()) as { data: T }).data;
}

// Page-side code goes in as text. Counts the object URLs made and not yet revoked.
const COUNT_URLS = `(() => {
  const live = new Set()
  const made = URL.createObjectURL.bind(URL)
  const revoke = URL.revokeObjectURL.bind(URL)
  URL.createObjectURL = (blob) => { const url = made(blob); live.add(url); return url }
  URL.revokeObjectURL = (url) => { live.delete(url); revoke(url) }
  window.liveUrls = live
})()`;
const ALL_DECODED = (count: number) => `new Promise((resolve) => {
  const check = () => {
    const pictures = [...document.querySelectorAll('.workspace-tab-page:not([hidden]) .gallery-tile img')]
    const button = document.querySelector('.workspace-tab-page:not([hidden]) .refresh-button')
    if (pictures.length === ${count} && pictures.every((p) => p.complete && p.naturalWidth > 0) && button && !button.disabled)
      requestAnimationFrame(() => resolve(performance.now()))
    else requestAnimationFrame(check)
  }
  check()
})`;

const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] });
const program = await startProgram();
const { browser, close } = await launchBrowser();
try {
  await control("/ship-media", { shipId: SHIP, pictures: { ship: SHIP_PICTURES, bytes: BYTES } });
  const { token } = (await (
    await fetch(`${AUTH}/api/login`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ email: user.email, password: user.password }),
    })
  ).json()) as { token: string };
  for (let t = 0; t < TICKETS; t++) {
    const { id } = await control<{ id: number }>("/tickets/create", {
      email: user.email,
      ship_id: SHIP,
      short_comment: `Benkeprøve ${t + 1}`,
    });
    for (let p = 0; p < PER_TICKET; p++) {
      const form = new FormData();
      form.append("image", new Blob([samplePhoto(9000 + t * 10 + p, BYTES)], { type: "image/png" }), `t${t}-${p}.png`);
      const reply = await fetch(`${API}/api/v3/support/tickets/${id}/images`, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}` },
        body: form,
      });
      if (!reply.ok) throw new Error(`ticket picture: ${reply.status} ${await reply.text()}`);
    }
  }
  const total = SHIP_PICTURES + TICKETS * PER_TICKET;
  const size = samplePhoto(1, BYTES).length;

  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  await page.addInitScript(COUNT_URLS);

  await page.goto(program.startUrl);
  await page.locator('input[name="username"]').fill(user.email);
  await page.locator('input[name="password"]').fill(user.password);
  await page.getByRole("button", { name: "Logg inn" }).click();
  await page.waitForFunction(() => !location.hash.startsWith("#/login"));

  const started = (await page.evaluate(`(location.hash = '#/sok/skip/${SHIP}', performance.now())`)) as number;
  const shown = (await page.evaluate(ALL_DECODED(total))) as number;
  const loadMs = shown - started;
  // Where the time went: the ship record's reply, the last ship picture's bytes, the last ticket picture's bytes.
  const phases = (await page.evaluate(`(() => {
    const entries = performance.getEntriesByType('resource').filter((e) => e.startTime >= ${started})
    const last = (part) => Math.max(...entries.filter((e) => e.name.includes(part)).map((e) => e.responseEnd)) - ${started}
    return [last('/ship/info'), last('/ship/images/file/'), last('/support/tickets/') ]
  })()`)) as number[];

  const refreshMs: number[] = [];
  for (let i = 0; i < REFRESHES; i++) {
    const start = (await page.evaluate(
      `(document.querySelector('.workspace-tab-page:not([hidden]) .refresh-button').click(), performance.now())`,
    )) as number;
    await page.waitForFunction(() => document.querySelector(".refresh-button")?.hasAttribute("disabled") !== false);
    refreshMs.push(((await page.evaluate(ALL_DECODED(total))) as number) - start);
  }
  const liveAfterRefreshes = (await page.evaluate("window.liveUrls.size")) as number;
  await page.locator(".workspace-tab-close").last().click();
  await page.waitForFunction(() => !document.querySelector(".ship-title"));
  await page.waitForTimeout(200);
  const liveAfterClose = (await page.evaluate("window.liveUrls.size")) as number;

  const median = [...refreshMs].sort((a, b) => a - b)[Math.floor(refreshMs.length / 2)];
  console.log(`gallery: ${total} pictures of ${Math.round(size / 1000)} kB (${SHIP_PICTURES} ship, ${TICKETS * PER_TICKET} ticket)`);
  console.log(`load to all pictures shown: ${loadMs.toFixed(0)} ms (budget 1500 ms) ${loadMs <= 1500 ? "OK" : "OVER"}`);
  console.log(
    `  of which: ship record ${phases[0].toFixed(0)} ms, ship pictures' bytes ${phases[1].toFixed(0)} ms, ticket pictures' bytes ${phases[2].toFixed(0)} ms`,
  );
  console.log(`refresh to all pictures shown: median ${median.toFixed(0)} ms over ${REFRESHES}`);
  console.log(`object URLs alive after ${REFRESHES} refreshes: ${liveAfterRefreshes} (the ${total} shown)`);
  console.log(`object URLs alive after the tab closed: ${liveAfterClose}`);
  if (loadMs > 1500 || liveAfterRefreshes !== total || liveAfterClose !== 0) process.exitCode = 1;
} finally {
  await close();
  await program.stop();
  await standin.close();
}
