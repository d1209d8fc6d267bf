// The sea chart behind the pages, frame by frame in Chromium: the script time of one animation frame (median, p95)
// and the bytes the frame allocates (V8's sampling heap profiler, collected objects included), for the working
// tree's chart beside the chart of a git revision (default main), each on its own page of the same browser, in turns.
// Run with bench/sea-chart/run [REV] [ROUNDS].
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { launchBrowser } from "../../e2e/support/browser";

const REV = process.argv[2] ?? "main";
const ROUNDS = Number(process.argv[3] ?? 4);
const WARM_MS = 2000;
const MEASURE_MS = 6000;
const ROOT = path.resolve(import.meta.dirname, "../..");
const ts = createRequire(path.join(ROOT, "e2e/package.json"))("typescript") as typeof import("typescript");
// The chart's own files; the rest of the page's code is not needed to draw it.
const SOURCES = ["web/src/shell/seaChart", "web/src/lib/typingHold.ts"];

/** The chart's files as they stand at REV, in a temporary web/src. */
function checkout(rev: string, into: string): string {
  for (const source of SOURCES) {
    const files = execFileSync("git", ["ls-tree", "-r", "--name-only", rev, source], { cwd: ROOT, encoding: "utf8" })
      .split("\n")
      .filter(Boolean);
    for (const file of files) {
      const target = path.join(into, file);
      mkdirSync(path.dirname(target), { recursive: true });
      writeFileSync(target, execFileSync("git", ["show", `${rev}:${file}`], { cwd: ROOT }));
    }
  }
  return path.join(into, "web/src");
}

// The chart's files import Vue by its bare name: the page gets Vue's own browser build for it.
const VUE = path.join(ROOT, "web/node_modules/vue/dist/vue.runtime.esm-browser.prod.js");

/** Serves /N/<module> from the N-th web/src folder as a script module, compiled from TypeScript; hands back its origin. */
async function serveSources(folders: string[]): Promise<{ origin: string; close: () => void }> {
  const server = createServer((request, reply) => {
    const [, index, ...rest] = (request.url ?? "").split("/");
    const folder = folders[Number(index)];
    if (request.url === "/" || request.url === "/vue") {
      const [type, body] = request.url === "/" ? ["text/html", PAGE] : ["text/javascript", readFileSync(VUE)];
      reply.writeHead(200, { "Content-Type": type }).end(body);
      return;
    }
    try {
      const source = readFileSync(path.join(folder!, `${rest.join("/")}.ts`), "utf8");
      const { outputText } = ts.transpileModule(source, {
        compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
      });
      reply
        .writeHead(200, { "Content-Type": "text/javascript" })
        .end(outputText.replaceAll("from '@/", `from '/${index}/`).replaceAll("from 'vue'", "from '/vue'"));
    } catch {
      reply.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as { port: number };
  return { origin: `http://127.0.0.1:${port}`, close: () => server.close() };
}

// The page: the palette's two colours on the root and a canvas as large as the window, as in the main layout.
const PAGE = `<!doctype html><html><head><style>
:root { --primary: 187 85% 53%; --muted: 217 33% 18%; }
html, body { margin: 0; height: 100%; background: hsl(222 47% 11%); }
canvas { position: fixed; inset: 0; width: 100%; height: 100%; }
</style></head><body><canvas></canvas></body></html>`;

// Times every animation-frame callback (the chart's draw) once installed; started before the chart.
const TIME_FRAMES = `(() => {
  const request = window.requestAnimationFrame.bind(window)
  window.__frames = []
  window.requestAnimationFrame = (callback) => request((t) => {
    const start = performance.now()
    callback(t)
    window.__frames.push(performance.now() - start)
  })
})()`;

interface Sample {
  frames: number[];
  bytes: number;
}

async function open(origin: string, index: number): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.goto(origin);
  await page.evaluate(TIME_FRAMES);
  await page.evaluate(
    `import('/${index}/shell/seaChart/seaChart').then((m) => m.startSeaChart(document.querySelector('canvas')))`,
  );
  await page.waitForTimeout(WARM_MS);
  return page;
}

async function measure(page: Page): Promise<Sample> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.enable");
  await cdp.send("HeapProfiler.collectGarbage");
  await page.evaluate("window.__frames.length = 0");
  await cdp.send("HeapProfiler.startSampling", {
    samplingInterval: 64,
    includeObjectsCollectedByMajorGC: true,
    includeObjectsCollectedByMinorGC: true,
  });
  await page.bringToFront();
  await page.waitForTimeout(MEASURE_MS);
  const { profile } = (await cdp.send("HeapProfiler.stopSampling")) as {
    profile: { samples: { size: number }[] };
  };
  const frames = (await page.evaluate("window.__frames.slice()")) as number[];
  await cdp.detach();
  return { frames, bytes: profile.samples.reduce((sum, s) => sum + s.size, 0) };
}

const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
};

const temp = mkdtempSync(path.join(tmpdir(), "sea-chart-bench-"));
const { browser, close } = await launchBrowser();
try {
  const variants = ["working tree", REV];
  const sources = await serveSources([path.join(ROOT, "web/src"), checkout(REV, temp)]);
  const results = variants.map(() => ({ frames: [] as number[], bytes: 0, count: 0 }));
  for (let round = 0; round < ROUNDS; round++) {
    for (const i of variants.keys()) {
      const page = await open(sources.origin, i);
      const sample = await measure(page);
      await page.close();
      results[i]!.frames.push(...sample.frames);
      results[i]!.bytes += sample.bytes;
      results[i]!.count += sample.frames.length;
    }
  }
  sources.close();
  const rows = variants.map((variant, i) => {
    const r = results[i]!;
    return {
      chart: variant,
      frames: r.count,
      medianMs: quantile(r.frames, 0.5),
      p95Ms: quantile(r.frames, 0.95),
      bytesPerFrame: Math.round(r.bytes / Math.max(1, r.count)),
    };
  });
  for (const row of rows) {
    console.log(
      `${row.chart.padEnd(14)} ${row.frames} frames  script per frame: median ${row.medianMs.toFixed(3)} ms, ` +
        `p95 ${row.p95Ms.toFixed(3)} ms  allocated per frame: ${row.bytesPerFrame} B`,
    );
  }
  const [tree, peer] = rows as [(typeof rows)[0], (typeof rows)[0]];
  console.log(
    `ratio working tree / ${REV}: median ${(tree.medianMs / peer.medianMs).toFixed(2)}x, ` +
      `p95 ${(tree.p95Ms / peer.p95Ms).toFixed(2)}x, bytes ${(tree.bytesPerFrame / Math.max(1, peer.bytesPerFrame)).toFixed(3)}x`,
  );
} finally {
  await close();
  rmSync(temp, { recursive: true, force: true });
}
