// The fleet map in Chromium with every ship drawn (all-ships mode):
// - 5,000 ships in view with the 24-hour filter on, then 20,000 with the filter off;
// - panning: scripted mouse drags across the map while the page records its animation-frame timestamps; the median
//   and 95th percentile frame time (budget: median 20 ms);
// - `redrawMarkers` after "Oppdater" (the page's own "fleet-map redraw" performance measure; budget 300 ms);
// - one zoom step in and out by the zoom control: the longest task from the click until the map settles (long-task
//   entries of 50 ms and more; budget 200 ms).
// Run with bench/fleet-map/run; starts the stand-in, the program and Chromium. Prints the load average beside.
import { randomBytes } from "node:crypto";
import { loadavg } from "node:os";
import type { Page } from "playwright-core";
import { startStandin } from "../../e2e/standin/server";
import { launchBrowser } from "../../e2e/support/browser";
import { startProgram } from "../../e2e/support/program";

const rounds = Number(process.argv[2] ?? 3);
const secret = randomBytes(8).toString("hex");
const user = { email: "bench.kart@zelmo.no", password: `pw-${secret}`, name: "Bench Kart" };

function stats(list: number[]): { median: number; p95: number; max: number } {
  const sorted = [...list].sort((a, b) => a - b);
  const q = (p: number) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
  return { median: q(0.5), p95: q(0.95), max: q(1) };
}
const ms = (n: number) => `${n.toFixed(1)} ms`;
const load = () => loadavg().map((n) => n.toFixed(2)).join(" ");

async function setPositions(positions: number): Promise<void> {
  const reply = await fetch("http://127.0.0.1:18500/__test/ships", {
    method: "POST",
    headers: { "x-standin-secret": secret, "Content-Type": "application/json" },
    body: JSON.stringify({ email: user.email, positions }),
  });
  if (!reply.ok) throw new Error(`stand-in: ${reply.status}`);
}

const IN_TAB = ".workspace-tab-page:not([hidden])";

async function shipsShown(page: Page): Promise<number> {
  const text = (await page.locator(`${IN_TAB} .fleet-count`).textContent()) ?? "";
  return Number(text.split(" ")[0]);
}

/** Waits until "Henter kartdata …" is gone and the count of markers holds still. */
async function settled(page: Page): Promise<void> {
  await page.waitForFunction(() => !document.querySelector(".fleet-map-message[role=status]"), null, {
    timeout: 120_000,
  });
  await page.waitForTimeout(500);
}

/** Median and 95th percentile of frame times while dragging the map around a square, 60 mouse steps per side. */
async function panFrames(page: Page): Promise<number[]> {
  const box = (await page.locator(`${IN_TAB} .fleet-map`).boundingBox())!;
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2 + 60;
  // Page-side code goes in as text: the bundler's helpers for named functions do not exist in the page.
  await page.evaluate(`(() => {
    window.__frames = []
    window.__recording = true
    const step = (t) => {
      window.__frames.push(t)
      if (window.__recording) requestAnimationFrame(step)
    }
    requestAnimationFrame(step)
  })()`);
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  const corners = [
    [cx + 150, cy],
    [cx + 150, cy + 120],
    [cx, cy + 120],
    [cx, cy],
  ];
  let [x, y] = [cx, cy];
  for (const [tx, ty] of corners) {
    for (let i = 1; i <= 60; i++) {
      await page.mouse.move(x + ((tx - x) * i) / 60, y + ((ty - y) * i) / 60);
    }
    [x, y] = [tx, ty];
  }
  await page.mouse.up();
  const frames = (await page.evaluate(`(() => {
    window.__recording = false
    return window.__frames
  })()`)) as number[];
  return frames.slice(1).map((t, i) => t - frames[i]);
}

/** The longest task (50 ms and more) from a click on a zoom button until the map has settled; 0 when none. */
async function zoomStep(page: Page, which: "in" | "out"): Promise<number> {
  await page.evaluate(`(() => {
    window.__longest = 0
    window.__observer = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration)
    })
    window.__observer.observe({ type: 'longtask' })
  })()`);
  await page.locator(`${IN_TAB} .leaflet-control-zoom-${which}`).click();
  await page.waitForTimeout(1500);
  return (await page.evaluate(`(() => {
    window.__observer.disconnect()
    return window.__longest
  })()`)) as number;
}

/** "Oppdater": the reload's redraw, read from the page's own performance measure. */
async function redraw(page: Page): Promise<number> {
  await page.evaluate(() => performance.clearMeasures("fleet-map redraw"));
  await page.locator(`${IN_TAB} .fleet-reload`).click();
  await page.waitForFunction(() => performance.getEntriesByName("fleet-map redraw").length > 0, null, {
    timeout: 120_000,
  });
  await settled(page);
  return page.evaluate(() => performance.getEntriesByName("fleet-map redraw").at(-1)!.duration);
}

const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] });
const program = await startProgram();
const { browser, close } = await launchBrowser();
try {
  const page = await (await browser.newContext({ viewport: { width: 1400, height: 900 } })).newPage();
  // A busy machine draws thousands of arrows slowly: wait long rather than fail.
  page.setDefaultTimeout(180_000);
  await page.goto(program.startUrl);
  await page.locator('input[name="username"]').fill(user.email);
  await page.locator('input[name="password"]').fill(user.password);
  await page.getByRole("button", { name: "Logg inn" }).click();
  await page.waitForFunction(() => !location.hash.startsWith("#/login"));

  // About three in four sample positions are fresh: 6,667 rows give some 5,000 within 24 hours.
  const cases: (readonly [number, boolean, string])[] = process.env.FLEET_BENCH_POSITIONS
    ? [[Number(process.env.FLEET_BENCH_POSITIONS), true, "trial, filter off"]]
    : [
        [0, false, "peer: the own fleet (12 arrows), polling"],
        [6667, false, "5,000 in view, 24-hour filter on"],
        [20000, true, "20,000, filter off"],
      ];
  for (const [positions, filterOff, label] of cases) {
    console.log(`${label}: loading ${positions} positions`);
    await setPositions(positions);
    await page.evaluate(() => (location.hash = "#/hjem"));
    await page.evaluate(() => (location.hash = "#/kart"));
    // The own fleet shows markers; a page kept alive in the all-ships mode shows its canvas.
    await page.waitForSelector(`${IN_TAB} .zelmo-ship-marker, ${IN_TAB} canvas.zelmo-ship-canvas`, {
      timeout: 60_000,
    });
    const allShips = positions > 0;
    const toggle = page.locator(`${IN_TAB} .fleet-switch input`);
    if ((await toggle.isChecked()) !== allShips) await toggle.setChecked(allShips);
    await settled(page);
    // A page kept alive from the round before reloads the new rows here.
    if (allShips) await redraw(page);
    if (filterOff) {
      await page.locator(`${IN_TAB} .fleet-filter input`).click();
      await page.getByRole("button", { name: "Ja, vis alle posisjoner" }).click();
      await settled(page);
    }
    const shown = allShips ? await shipsShown(page) : await page.locator(`${IN_TAB} .zelmo-ship-marker`).count();
    // The own fleet's arrows are markers; every ship's arrows are drawn on one canvas that counts them.
    const canvas = page.locator(`${IN_TAB} canvas.zelmo-ship-canvas`);
    const onCanvas = (await canvas.count()) ? Number(await canvas.getAttribute("data-ships")) : 0;
    const markers = (await page.locator(`${IN_TAB} .zelmo-ship-marker`).count()) + onCanvas;
    const frames: number[] = [];
    const redraws: number[] = [];
    const zooms: number[] = [];
    await page.evaluate(() => performance.clearMeasures("fleet-map canvas"));
    for (let round = 0; round < rounds; round++) {
      if (allShips) redraws.push(await redraw(page));
      frames.push(...(await panFrames(page)));
      zooms.push(await zoomStep(page, "in"));
      zooms.push(await zoomStep(page, "out"));
    }
    const f = stats(frames);
    // The page's own speed on this machine now: a fixed loop of arithmetic (about 10 ms on an idle core).
    const calibration = (await page.evaluate(`(() => {
      const start = performance.now()
      let x = 0
      for (let i = 0; i < 1e7; i++) x = (x + i * 7) % 1000003
      return performance.now() - start + (x < 0 ? 1 : 0)
    })()`)) as number;
    console.log(`  page calibration loop: ${ms(calibration)}`);
    console.log(`${label}: ${shown} ships with position, ${markers} arrows; load average ${load()}`);
    console.log(`  panning frame time: median ${ms(f.median)}, p95 ${ms(f.p95)}, max ${ms(f.max)} (budget median 20 ms)`);
    if (allShips)
      console.log(`  redrawMarkers: median ${ms(stats(redraws).median)}, max ${ms(stats(redraws).max)} (budget 300 ms)`);
    const draws = (await page.evaluate(() =>
      performance.getEntriesByName("fleet-map canvas").map((entry) => entry.duration),
    )) as number[];
    if (draws.length)
      console.log(`  canvas drawings: ${draws.length}, median ${ms(stats(draws).median)}, max ${ms(stats(draws).max)}`);
    console.log(`  zoom step, longest task: max ${ms(stats(zooms).max)} (budget 200 ms; 0 = no task of 50 ms)`);
  }
} catch (error) {
  const pages = browser.contexts().flatMap((c) => c.pages());
  await pages[0]?.screenshot({ path: "/tmp/fleet-bench-failure.png" });
  throw error;
} finally {
  await close();
  await program.stop();
  await standin.close();
}
