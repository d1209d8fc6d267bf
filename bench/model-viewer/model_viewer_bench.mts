// The 3D viewer of the HL40 page in Chromium (software WebGL), against the viewer as first described (literal.ts:
// parse on the page's thread, a frame on every animation frame) in the same run and browser, and the same page in the
// program's window (WebKitGTK; model_viewer_window.cpp) when a display is given, in rounds that alternate the order:
//   open -> first frame    from opening (the route change; the literal form's start) to the first frame after the
//                          model was added (goals <= 5 s and ahead of the literal form; the window within 1.3x of
//                          the page in Chromium)
//   longest task           the longest main-thread task while loading (goal <= 500 ms); in the window, which reports
//                          no long tasks, the longest stall of a short timer (watch.js)
//   at rest, 5 s           frames drawn (WebGL draw calls in an animation frame) and, in Chromium, main-thread task
//                          time in 5 s after loading, nothing touched (goal: 0 frames)
// All start alike: the browser's GPU side has made a WebGL context before each (the first context of a browser
// waits for the software renderer to start, which would fall on whichever ran first), and the page's viewer is
// opened once the signed-in page has settled. The load (uptime) is printed with every figure.
// Usage: bench/model-viewer/run [ROUNDS]   (default 3); with COLD_WINDOW=1 the window makes no WebGL context first.
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import type { Browser, Page } from "playwright-core";
import { startStandin } from "../../e2e/standin/server";
import { launchBrowser } from "../../e2e/support/browser";
import { buildDir, startProgram } from "../../e2e/support/program";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, "../../web");
const ROUTE = "#/dokumenter/zelmo-produkter/winch/hl40-clutch";
const MODEL = "/assets/ZELMO-10000004-l15dnwhM.obj";
const NAME = "ZELMO-10000004.obj";
const rounds = Number(process.argv[2] ?? 3);
/** Whether the window runs too (it needs a display: run under with_display.sh). */
const withWindow = Boolean(process.env.DISPLAY);
const secret = randomBytes(8).toString("hex");
const user = { email: "bench@zelmo.no", password: `pw-${secret}` };

/** The literal form bundled with the web's own three.js and viewer modules, as one script. */
async function literalScript(): Promise<string> {
  const vite = await import(pathToFileURL(createRequire(path.join(web, "package.json")).resolve("vite")).href);
  const result = await vite.build({
    configFile: false,
    root: web,
    logLevel: "silent",
    // This folder has no packages of its own: three.js and the viewer come from the web's.
    resolve: {
      alias: [
        { find: "@", replacement: path.join(web, "src") },
        { find: /^three\/addons\/(.*)$/, replacement: path.join(web, "node_modules/three/examples/jsm/$1") },
        { find: /^three$/, replacement: path.join(web, "node_modules/three/build/three.module.js") },
      ],
    },
    build: {
      write: false,
      minify: true,
      lib: { entry: path.join(here, "literal.ts"), formats: ["iife"], name: "literalViewer", fileName: "literal" },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  return outputs[0].output[0].code as string;
}

const WATCH = readFileSync(path.join(here, "watch.js"), "utf8");

async function atRest(page: Page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const metric = async () =>
    ((await cdp.send("Performance.getMetrics")).metrics.find((m: { name: string }) => m.name === "TaskDuration")
      ?.value ?? 0) as number;
  await page.waitForTimeout(2000);
  const frames0 = (await page.evaluate("window.__framesDrawn")) as number;
  const task0 = await metric();
  await page.waitForTimeout(5000);
  const frames = ((await page.evaluate("window.__framesDrawn")) as number) - frames0;
  const taskMs = ((await metric()) - task0) * 1000;
  return { frames, taskMs };
}

const longest = (tasks: [number, number][], from: number, to: number) =>
  Math.max(0, ...tasks.filter(([start]) => start >= from && start <= to).map(([, d]) => d));

/** The three longest tasks while loading, each with its start after opening. */
const longestThree = (tasks: [number, number][], from: number, to: number) =>
  tasks
    .filter(([start]) => start >= from && start <= to)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 3)
    .map(([start, d]) => `${d.toFixed(0)} ms at +${((start - from) / 1000).toFixed(2)} s`)
    .join(", ");

interface Side {
  firstFrameMs: number;
  longestTaskMs: number;
  restFrames: number;
  /** Main-thread task time at rest (Chromium only). */
  restTaskMs?: number;
  detail: string;
}

/**
 * A fresh page of Chromium, 1400 × 900 with the probe (watch.js): `open` loads the viewer and resolves with when it
 * started and when its first frame was drawn; then the long tasks between the two and the page at rest.
 */
async function inFreshPage(browser: Browser, open: (page: Page) => Promise<[number, number]>): Promise<Side> {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  try {
    const page = await context.newPage();
    page.setDefaultTimeout(600_000);
    await page.addInitScript(WATCH);
    const [from, to] = await open(page);
    const tasks = (await page.evaluate("window.__longTasks")) as [number, number][];
    const rest = await atRest(page);
    return {
      firstFrameMs: to - from,
      longestTaskMs: longest(tasks, from, to),
      restFrames: rest.frames,
      restTaskMs: rest.taskMs,
      detail: `longest tasks: ${longestThree(tasks, from, to)}`,
    };
  } finally {
    await context.close();
  }
}

/** The page's viewer in Chromium: signed in, the page settled, then the HL40 page opened. */
const pageViewer = (browser: Browser, startUrl: string) =>
  inFreshPage(browser, async (page) => {
    await page.goto(startUrl);
    await page.locator('input[name="username"]').fill(user.email);
    await page.locator('input[name="password"]').fill(user.password);
    await page.locator(".login-view").getByRole("button", { name: "Logg inn" }).click();
    await page.waitForFunction(() => !location.hash.startsWith("#/login"));
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(1000);
    return (await page.evaluate(`window.__openModel('${ROUTE}', '${NAME}')`)) as [number, number];
  });

/** The literal form in Chromium, same origin, same canvas size. */
const literalForm = (browser: Browser, origin: string, literal: string) =>
  inFreshPage(browser, async (page) => {
    // A page of its own at the program's origin (so the model is fetched from it), holding only the canvas host.
    await page.route(`${origin}/bench-literal`, (route) =>
      route.fulfill({
        contentType: "text/html",
        body: '<!doctype html><body style="margin:0"><div id="host" style="width:868px;height:580px"></div></body>',
      }),
    );
    await page.goto(`${origin}/bench-literal`);
    await page.addScriptTag({ content: literal });
    return (await page.evaluate(`new Promise((resolve) => {
      const started = performance.now()
      literalViewer.start('${MODEL}', document.getElementById('host'), () => resolve([started, performance.now()]))
    })`)) as [number, number];
  });

/** The page's viewer in the program's window (model_viewer_window.cpp); its longest task is the longest stall. */
async function windowViewer(): Promise<Side> {
  const folder = mkdtempSync(path.join(tmpdir(), "model-viewer-"));
  try {
    const plan = path.join(folder, "plan.json");
    const result = path.join(folder, "result.json");
    writeFileSync(plan, JSON.stringify({ watch: path.join(here, "watch.js"), ...user, route: ROUTE.slice(1), name: NAME, warmUp: !process.env.COLD_WINDOW }));
    // A profile of its own each round: the window remembers a sign-in.
    const child = spawn(path.join(buildDir, "model_viewer_window"), [plan, result], {
      stdio: ["ignore", "ignore", "inherit"],
      env: { ...process.env, XDG_DATA_HOME: path.join(folder, "data") },
    });
    const code = await new Promise<number | null>((resolve) => child.on("exit", resolve));
    if (code !== 0) throw new Error(`model_viewer_window ended with ${code}`);
    const r = JSON.parse(readFileSync(result, "utf8"));
    if (r.error) throw new Error(`window: ${r.error}`);
    return {
      firstFrameMs: r.firstFrame - r.opened,
      longestTaskMs: longest(r.stalls, r.opened, r.firstFrame),
      restFrames: r.restFrames,
      detail: `longest stalls: ${longestThree(r.stalls, r.opened, r.firstFrame)}; canvas ${r.canvas.join(" × ")}`,
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const load = () =>
  loadavg()
    .map((l) => l.toFixed(2))
    .join(" ");
const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;
const s = (ms: number) => `${(ms / 1000).toFixed(2)} s`;

async function main() {
  const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] });
  const program = await startProgram();
  const literal = await literalScript();
  const figures: Record<string, Side[]> = { viewer: [], literal: [], window: [] };
  try {
    for (let round = 1; round <= rounds; round++) {
      // A browser of its own each round, its GPU side started before either page (see above).
      const { browser, close } = await launchBrowser({ webgl: true });
      try {
        const warmUp = await browser.newPage();
        await warmUp.evaluate(() => {
          const gl = document.createElement("canvas").getContext("webgl2");
          gl?.clear(gl.COLOR_BUFFER_BIT);
          gl?.finish();
        });
        await warmUp.close();
        const order: [string, () => Promise<Side>][] = [
          ["viewer", () => pageViewer(browser, program.startUrl)],
          ["literal", () => literalForm(browser, program.origin, literal)],
        ];
        if (round % 2 === 0) order.reverse();
        for (const [name, run] of order) {
          const before = load();
          const side = await run();
          figures[name].push(side);
          report(`round ${round}, ${name}`, side, before);
        }
      } finally {
        await close();
      }
      if (withWindow) {
        const before = load();
        const side = await windowViewer();
        figures.window.push(side);
        report(`round ${round}, window`, side, before);
      }
    }
  } finally {
    await program.stop();
    await standin.close();
  }
  const first = (name: string) => median(figures[name].map((f) => f.firstFrameMs));
  console.log(`\ngoals: open -> first frame <= 5 s and ahead of the literal form, longest task while loading <= 500 ms,`);
  console.log(`0 frames at rest; the window within 1.3x of Chromium. Medians over ${rounds} rounds, load now ${load()}:`);
  for (const [name, sides] of Object.entries(figures)) {
    if (!sides.length) continue;
    console.log(
      `  ${name.padEnd(8)} first frame ${s(first(name))}, longest task ${median(sides.map((f) => f.longestTaskMs)).toFixed(0)} ms, ` +
        `frames at rest ${sides.map((f) => f.restFrames).join("/")}`,
    );
  }
  console.log(`  viewer / literal ${(first("viewer") / first("literal")).toFixed(2)}x`);
  if (withWindow) console.log(`  window / viewer in Chromium ${(first("window") / first("viewer")).toFixed(2)}x`);
}

function report(label: string, side: Side, before: string) {
  console.log(
    `${label} (load ${before} -> ${load()}): first frame ${s(side.firstFrameMs)}, longest task ${side.longestTaskMs.toFixed(0)} ms, ` +
      `at rest 5 s: ${side.restFrames} frames` +
      (side.restTaskMs === undefined ? "" : `, ${side.restTaskMs.toFixed(0)} ms of main-thread tasks`),
  );
  console.log(`  ${side.detail}`);
}

await main();
