// Diagnostic, by hand: records a Chrome trace and a CPU profile of opening the HL40 page (until the model's name shows)
// into TRACE_OUT (default /tmp), for chrome://tracing or a script. STILL_LOGO=1 stops the sidebar logo's endless turn,
// whose frames keep the software GPU side busy in headless Chromium.
//   scripts/testnet run -- bash -c 'cd e2e && npx tsx ../bench/model-viewer/trace.mts'
import { randomBytes } from "node:crypto";
import { writeFileSync } from "node:fs";
import { startStandin } from "../../e2e/standin/server";
import { launchBrowser } from "../../e2e/support/browser";
import { startProgram } from "../../e2e/support/program";

const ROUTE = "#/dokumenter/zelmo-produkter/winch/hl40-clutch";
const secret = randomBytes(8).toString("hex");
const user = { email: "bench@zelmo.no", password: `pw-${secret}` };
const out = process.env.TRACE_OUT ?? "/tmp";

const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] });
const program = await startProgram();
const { browser, close } = await launchBrowser({ webgl: true });
try {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(600_000);
  if (process.env.STILL_LOGO) await page.addInitScript(`document.addEventListener('DOMContentLoaded', () => { const s = document.createElement('style'); s.textContent = '.sidebar-logo img { animation: none !important }'; document.head.append(s) })`);
  await page.goto(program.startUrl);
  await page.locator('input[name="username"]').fill(user.email);
  await page.locator('input[name="password"]').fill(user.password);
  await page.locator(".login-view").getByRole("button", { name: "Logg inn" }).click();
  await page.waitForFunction(() => !location.hash.startsWith("#/login"));
  await page.waitForTimeout(1000);
  const cdp = await context.newCDPSession(page);
  const events: unknown[] = [];
  cdp.on("Tracing.dataCollected", (e: { value: unknown[] }) => events.push(...e.value));
  await cdp.send("Tracing.start", {
    traceConfig: {
      includedCategories: [
        "toplevel", "devtools.timeline", "disabled-by-default-devtools.timeline", "v8", "v8.execute", "blink",
        "gpu", "gpu.angle", "disabled-by-default-gpu.service", "cc", "viz", "navigation", "loading", "benchmark",
      ],
    },
    transferMode: "ReportEvents",
  });
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 500 });
  await cdp.send("Profiler.start");
  await page.evaluate(`location.hash = '${ROUTE}'`);
  await page.waitForFunction(() => document.querySelector('.model-name')?.textContent === 'ZELMO-10000004.obj', null, { polling: 50 });
  await page.waitForTimeout(500);
  const { profile } = await cdp.send("Profiler.stop");
  const done = new Promise((r) => cdp.once("Tracing.tracingComplete", r));
  await cdp.send("Tracing.end");
  await done;
  writeFileSync(`${out}/trace.json`, JSON.stringify({ traceEvents: events }));
  writeFileSync(`${out}/profile.cpuprofile`, JSON.stringify(profile));
  console.log(`trace: ${events.length} events; written to ${out}`);
} finally {
  await close();
  await program.stop();
  await standin.close();
}
