// The autotune page in Chromium with one full hour in memory (3600 samples of all 60 signals): how long one
// sample's append takes until the three charts have redrawn over the 600 s window, and how long the analysis
// image of that window takes to build. The page writes one performance entry per appended sample
// ("zelmo:autotune-sample"); this reads them through an observer installed before the page loads. Goals: a
// median under 8 ms per sample, and the analysis image under 1.5 s.
// Run with bench/autotune/run [ticks]; it starts the stand-in, the program in serve mode and Chromium.
import { until, withSignedInPage } from "../support/signedInPage.mts";

const ticks = Number(process.argv[2] ?? 200);

const probe = `
  window.__zelmoAutotuneBench = true
  window.__samples = []
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === 'zelmo:autotune-sample') window.__samples.push(e.duration)
  }).observe({ type: 'measure' })
`;

const quantile = (sorted: number[], q: number) =>
  sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
const fmt = (n: number) => n.toFixed(2).padStart(8);

async function main() {
  await withSignedInPage(
    { route: "/tools/fq-autotune", ready: ".fq-title", probe },
    async ({ page }) => {
      await page.getByRole("button", { name: "10 min" }).click();
      const readings = await page.evaluate(
        "window.__zelmoAutotuneBench.fillHour()",
      );
      await page.evaluate(
        until(
          "document.querySelector('.fq-chart path[data-curve]')?.getAttribute('d')?.length > 1000",
        ),
      );
      // Warm up, then one sample a frame apart, as the page's one-second timer would (only faster).
      for (let i = 0; i < 20; i++)
        await page.evaluate("window.__zelmoAutotuneBench.appendOne()");
      await page.waitForTimeout(500);
      await page.evaluate("window.__samples = []");
      for (let i = 0; i < ticks; i++) {
        await page.evaluate("window.__zelmoAutotuneBench.appendOne()");
        await page.evaluate(
          "new Promise((resolve) => requestAnimationFrame(() => resolve(0)))",
        );
      }
      const samples = (
        (await page.evaluate("window.__samples")) as number[]
      ).sort((a, b) => a - b);
      const count = await page.evaluate(
        "document.querySelectorAll('.fq-chart path[data-curve]').length",
      );
      const images: number[] = [];
      for (let i = 0; i < 5; i++)
        images.push(
          (await page.evaluate(
            "window.__zelmoAutotuneBench.analysisImage(600)",
          )) as number,
        );
      images.sort((a, b) => a - b);
      console.log(
        `readings per sample: ${readings}; curves drawn: ${count}; samples appended: ${samples.length}`,
      );
      console.log(
        "                       count   median      p90      max (ms)",
      );
      console.log(
        `append + redraw   ${String(samples.length).padStart(9)} ${fmt(quantile(samples, 0.5))} ${fmt(quantile(samples, 0.9))} ${fmt(samples.at(-1) ?? NaN)}`,
      );
      console.log(
        `analysis image    ${String(images.length).padStart(9)} ${fmt(quantile(images, 0.5))} ${fmt(quantile(images, 0.9))} ${fmt(images.at(-1) ?? NaN)}`,
      );
      console.log(
        `goal: append + redraw median < 8 ms: ${quantile(samples, 0.5) < 8 ? "met" : "NOT met"}`,
      );
      console.log(
        `goal: analysis image < 1.5 s: ${(images.at(-1) ?? Infinity) < 1500 ? "met" : "NOT met"}`,
      );
    },
  );
}

await main();
