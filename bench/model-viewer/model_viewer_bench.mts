// The 3D viewer of the HL40 page in Chromium (software WebGL), against the viewer as first described (literal.ts:
// parse on the page's thread, a frame on every animation frame) in the same run and browser:
//   open -> first frame    from opening (the route change; the literal form's start) to the first frame after the
//                          model was added (goal <= 5 s)
//   longest task           the longest main-thread task while loading (goal <= 500 ms)
//   at rest, 5 s           frames drawn (WebGL draw calls in an animation frame) and main-thread task time in 5 s
//                          after loading, nothing touched (goal: 0 frames)
// Both start alike: the browser's GPU side has made a WebGL context before either (the first context of a browser
// waits for the software renderer to start, which would fall on whichever ran first), and the page's viewer is
// opened once the signed-in page has settled.
import { randomBytes } from "node:crypto";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import type { Page } from "playwright-core";
import { startStandin } from "../../e2e/standin/server";
import { launchBrowser } from "../../e2e/support/browser";
import { startProgram } from "../../e2e/support/program";

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.resolve(here, "../../web");
const ROUTE = "#/dokumenter/zelmo-produkter/winch/hl40-clutch";
const MODEL = "/assets/ZELMO-10000004-l15dnwhM.obj";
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

// Watches the page: long tasks, and a flag that a WebGL draw happened, counted per animation frame.
const WATCH = `(() => {
  window.__longTasks = []
  new PerformanceObserver((list) => { for (const e of list.getEntries()) window.__longTasks.push([e.startTime, e.duration]) })
    .observe({ type: 'longtask', buffered: true })
  for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype])
    for (const name of ['drawArrays', 'drawElements']) {
      const original = proto[name]
      proto[name] = function (...args) { window.__drew = true; return original.apply(this, args) }
    }
  window.__framesDrawn = 0
  const tick = () => { if (window.__drew) window.__framesDrawn++; window.__drew = false; requestAnimationFrame(tick) }
  requestAnimationFrame(tick)
})()`;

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

async function main() {
  const standin = await startStandin({ authPort: 18502, apiPort: 18500, testSecret: secret, users: [user] });
  const program = await startProgram();
  const { browser, close } = await launchBrowser({ webgl: true });
  const literal = await literalScript();
  try {
    const warmUp = await browser.newPage();
    await warmUp.evaluate(() => {
      const gl = document.createElement("canvas").getContext("webgl2");
      gl?.clear(gl.COLOR_BUFFER_BIT);
      gl?.finish();
    });
    await warmUp.close();

    // The page's viewer.
    const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const page = await context.newPage();
    page.setDefaultTimeout(600_000);
    await page.addInitScript(WATCH);
    await page.goto(program.startUrl);
    await page.locator('input[name="username"]').fill(user.email);
    await page.locator('input[name="password"]').fill(user.password);
    await page.locator(".login-view").getByRole("button", { name: "Logg inn" }).click();
    await page.waitForFunction(() => !location.hash.startsWith("#/login"));
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(1000);
    const opened = (await page.evaluate(`(() => { location.hash = '${ROUTE}'; return performance.now() })()`)) as number;
    const firstFrame = (await page.evaluate(`new Promise((resolve) => {
      const check = () => document.querySelector('.model-name')?.textContent === 'ZELMO-10000004.obj'
        ? requestAnimationFrame(() => resolve(performance.now())) : setTimeout(check, 10)
      check()
    })`)) as number;
    const pageTasks = (await page.evaluate("window.__longTasks")) as [number, number][];
    const pageRest = await atRest(page);
    await context.close();

    // The literal form, same origin, same canvas size.
    const context2 = await browser.newContext({ viewport: { width: 1400, height: 900 } });
    const page2 = await context2.newPage();
    page2.setDefaultTimeout(600_000);
    await page2.addInitScript(WATCH);
    // A page of its own at the program's origin (so the model is fetched from it), holding only the canvas host.
    await page2.route(`${program.origin}/bench-literal`, (route) =>
      route.fulfill({
        contentType: "text/html",
        body: '<!doctype html><body style="margin:0"><div id="host" style="width:868px;height:580px"></div></body>',
      }),
    );
    await page2.goto(`${program.origin}/bench-literal`);
    await page2.addScriptTag({ content: literal });
    const [started, shown] = (await page2.evaluate(`new Promise((resolve) => {
      const started = performance.now()
      literalViewer.start('${MODEL}', document.getElementById('host'), () => resolve([started, performance.now()]))
    })`)) as [number, number];
    const literalTasks = (await page2.evaluate("window.__longTasks")) as [number, number][];
    const literalRest = await atRest(page2);
    await context2.close();

    const s = (ms: number) => `${(ms / 1000).toFixed(2)} s`;
    console.log("goals: open -> first frame <= 5 s, longest task while loading <= 500 ms, 0 frames at rest");
    console.log(
      `page's viewer:  open -> first frame ${s(firstFrame - opened)}, longest task ${longest(pageTasks, opened, firstFrame).toFixed(0)} ms, at rest 5 s: ${pageRest.frames} frames, ${pageRest.taskMs.toFixed(0)} ms of main-thread tasks`,
    );
    console.log(`  page's longest tasks: ${longestThree(pageTasks, opened, firstFrame)}`);
    console.log(
      `literal form:   open -> first frame ${s(shown - started)}, longest task ${longest(literalTasks, started, shown).toFixed(0)} ms, at rest 5 s: ${literalRest.frames} frames, ${literalRest.taskMs.toFixed(0)} ms of main-thread tasks`,
    );
  } finally {
    await close();
    await program.stop();
    await standin.close();
  }
}

await main();
