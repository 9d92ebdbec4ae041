// wasm_peer.mjs - the npm package beside the native library, and the page
// in headless Chromium: the figures of the package's and the page's goals.
//
//   node bench/wasm_peer.mjs [--build BUILD_DIR] [--repeats R] [--loads L] [--seed S]
//
// After a build of BUILD_DIR (default build) with its tests (the wasm
// sub-build in BUILD_DIR/wasm, puppeteer-core in BUILD_DIR/node-test-modules
// from a run of ctest):
//
// - the modules' sizes: daycount_wasm.mjs (the day count) and
//   daycount_hours_wasm.mjs (with working hours), raw and gzipped (-9),
//   the WebAssembly inside each, and the page's classic script;
// - the array forms on 1,048,576 dates on `ca` (starts uniform over
//   1990-9590, counts uniform over -100,000 .. 100,000 working days,
//   between's end that many days on, as bench_library's workload), each the
//   best of R runs (default 5), beside the native library's span forms on
//   its own draw of the same workload (bench_library, run here, the least of
//   three repetitions); every answer of the package checked against
//   daycalc's batch of the same lines (add, add --calendar-days --land
//   after, between, between --inclusive, check);
// - a single add on a built calendar ("YYYY-MM-DD" in and out), beside
//   BM_SingleAddBuilt;
// - the page's first answer: the time from the start of its loading to its
//   first answer shown (the performance mark "daycount-first-answer"),
//   opened from its file URL in headless Chromium: L loads (default 10),
//   each in a browser of its own with a fresh profile, and L loads again in
//   one browser (its caches warm).
//
// Exits 1 when an answer differs from daycalc's.
import {execFileSync, spawnSync} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync} from "node:fs";
import {createRequire} from "node:module";
import {tmpdir} from "node:os";
import {join, resolve} from "node:path";
import {gzipSync} from "node:zlib";
import {pathToFileURL} from "node:url";

import {chromiumOptions} from "../tests/support/kit.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const build = resolve(option("--build", "build"));
const repeats = Number(option("--repeats", 5));
const loads = Number(option("--loads", 10));
let seed = Number(option("--seed", 42)) >>> 0;

const packageFolder = join(build, "wasm", "js", "package");
const {Calendar, toDayNumber, fromDayNumber} = await import(pathToFileURL(join(packageFolder, "daycount.js")).href);

const random = () => {  // mulberry32
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));

function best(run) {
  let least = Infinity, out;
  for (let r = 0; r < repeats; ++r) {
    const t0 = performance.now();
    out = run();
    least = Math.min(least, performance.now() - t0);
  }
  return [least, out];
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return {least: s[0], median: s[Math.floor(s.length / 2)], most: s.at(-1)};
};

// ---------------------------------------------------------------- size

// Each module: the day count's ("daycount", the page's) and the one of
// working hours ("daycount/hours").
console.log("size");
for (const file of ["daycount_wasm.mjs", "daycount_hours_wasm.mjs"]) {
  const module = readFileSync(join(packageFolder, file));
  const base64 = /base64,([A-Za-z0-9+/=]+)/.exec(module.toString("latin1"))[1];
  console.log(`  ${file}: ${(module.length / 1024).toFixed(0)} KiB, gzipped ${(gzipSync(module, {level: 9}).length / 1024).toFixed(0)} KiB` +
              ` (the WebAssembly in it: ${(Buffer.from(base64, "base64").length / 1024).toFixed(0)} KiB)`);
}
const classic = readFileSync(join(build, "wasm", "web", "page", "daycount.classic.js"));
console.log(`  the page's daycount.classic.js: ${(classic.length / 1024).toFixed(0)} KiB, gzipped ${(gzipSync(classic, {level: 9}).length / 1024).toFixed(0)} KiB`);

// ---------------------------------------------------------------- arrays

const SIZE = 1 << 20;
const ca = Calendar.named("ca");
const first = toDayNumber("1990-01-01"), last = toDayNumber("9590-12-31");
const starts = new Int32Array(SIZE), counts = new Int32Array(SIZE), ends = new Int32Array(SIZE);
for (let i = 0; i < SIZE; ++i) {
  starts[i] = int(first, last);
  counts[i] = int(-100000, 100000);
  ends[i] = starts[i] + counts[i];
}
ca.add(starts.subarray(0, 64), 1);  // the whole index built

const native = JSON.parse(execFileSync(join(build, "bench", "bench_library"), [
  "--benchmark_filter=^BM_(SpanAdd|SpanAddCalendarDaysLandAfter|SpanBetween|SpanBetweenInclusive|SpanIsWorkingDay|SingleAddBuilt)$",
  "--benchmark_repetitions=3", "--benchmark_format=json"], {maxBuffer: 1 << 26}).toString());
const nativeNs = (name) => {
  const runs = native.benchmarks.filter((b) => b.run_name === name && b.run_type === "iteration");
  return Math.min(...runs.map((b) => 1e9 / b.items_per_second));
};

const daycalc = join(build, "daycalc", "daycalc");
function daycalcLines(command, lines) {
  const r = spawnSync(daycalc, [...command, "-"], {input: lines.join("\n") + "\n", maxBuffer: 1 << 28, encoding: "utf8"});
  if (r.status !== 0) throw new Error(`daycalc ${command.join(" ")}: ${r.stderr.slice(0, 400)}`);
  return r.stdout.split("\n").slice(0, lines.length);
}
const texts = Array.from(starts, fromDayNumber);
const endTexts = Array.from(ends, fromDayNumber);
let differ = 0;
function check(label, answers, expected) {
  let wrong = 0;
  for (let i = 0; i < SIZE; ++i) if (answers[i] !== expected[i]) ++wrong;
  if (wrong) console.log(`  ${label}: ${wrong} answers differ from daycalc's`);
  differ += wrong;
}

const rows = [
  ["add", "BM_SpanAdd", () => ca.add(starts, counts),
   () => daycalcLines(["add", "--cal", "ca"], texts.map((t, i) => `${t} ${counts[i]}`)), (out) => Array.from(out, fromDayNumber)],
  ["addCalendarDays, landing after", "BM_SpanAddCalendarDaysLandAfter", () => ca.addCalendarDays(starts, counts, "after"),
   () => daycalcLines(["add", "--cal", "ca", "--calendar-days", "--land", "after"], texts.map((t, i) => `${t} ${counts[i]}`)),
   (out) => Array.from(out, fromDayNumber)],
  ["between", "BM_SpanBetween", () => ca.between(starts, ends),
   () => daycalcLines(["between", "--cal", "ca"], texts.map((t, i) => `${t} ${endTexts[i]}`)), (out) => Array.from(out, String)],
  ["between, inclusive", "BM_SpanBetweenInclusive", () => ca.between(starts, ends, {inclusive: true}),
   () => daycalcLines(["between", "--cal", "ca", "--inclusive"], texts.map((t, i) => `${t} ${endTexts[i]}`)),
   (out) => Array.from(out, String)],
  ["isWorkingDay", "BM_SpanIsWorkingDay", () => ca.isWorkingDay(starts),
   () => daycalcLines(["check", "--cal", "ca"], texts).map((a) => (a === "working day" ? "1" : "0")), (out) => Array.from(out, String)],
];
console.log(`arrays of ${SIZE} dates on ca: ns a date, package / native span form`);
for (const [label, nativeName, call, expected, asText] of rows) {
  const [ms, out] = best(call);
  const ns = (ms * 1e6) / SIZE, nat = nativeNs(nativeName);
  console.log(`  ${label.padEnd(32)} ${ns.toFixed(1).padStart(6)} / ${nat.toFixed(1).padStart(5)}  ${(ns / nat).toFixed(2)}x`);
  check(label, asText(out), expected());
}

// ---------------------------------------------------------------- one date

const ONE = 1 << 16;
const oneStarts = texts.slice(0, ONE), oneCounts = Array.from(counts.subarray(0, ONE));
let sink = 0;
const [oneMs] = best(() => {
  for (let k = 0; k < 8; ++k) for (let i = 0; i < ONE; ++i) sink += ca.add(oneStarts[i], oneCounts[i]).length;
});
const oneNs = (oneMs * 1e6) / (8 * ONE), oneNative = nativeNs("BM_SingleAddBuilt");
console.log(`a single add, "YYYY-MM-DD" in and out: ${oneNs.toFixed(0)} ns / native ${oneNative.toFixed(1)} ns, ` +
            `${(oneNs / oneNative).toFixed(1)}x`);
if (sink === 0) console.log("");

// ---------------------------------------------------------------- the page

const modules = join(build, "node-test-modules");
let puppeteer;
try {
  puppeteer = createRequire(join(modules, "package.json"))("puppeteer-core");
} catch {
  console.log(`the page: no puppeteer-core in ${modules} (run ctest -R npm.install first)`);
  process.exit(differ ? 1 : 0);
}
const url = pathToFileURL(join(build, "wasm", "web", "page", "index.html")).href + "#add/2027-12-23/10/us";
const launch = (profile) => puppeteer.launch(chromiumOptions(profile));
async function firstAnswer(browser) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForSelector("html[data-ready=true]");
  const [ms, value] = await page.evaluate(() => [
    performance.getEntriesByName("daycount-first-answer")[0].startTime, document.querySelector("#answer").dataset.value]);
  await page.close();
  if (value !== "2028-01-10") throw new Error(`the page answered ${value}`);
  return ms;
}
const fresh = [];
for (let k = 0; k < loads; ++k) {
  const profile = mkdtempSync(join(tmpdir(), "daycount-bench-"));
  const browser = await launch(profile);
  fresh.push(await firstAnswer(browser));
  await browser.close();
  rmSync(profile, {recursive: true, force: true});
}
const profile = mkdtempSync(join(tmpdir(), "daycount-bench-"));
const browser = await launch(profile);
const warm = [];
for (let k = 0; k < loads; ++k) warm.push(await firstAnswer(browser));
await browser.close();
rmSync(profile, {recursive: true, force: true});
const show = (xs) => {
  const s = stats(xs);
  return `${s.least.toFixed(0)} / ${s.median.toFixed(0)} / ${s.most.toFixed(0)} ms`;
};
console.log(`the page's first answer from file:// (least / median / most of ${loads}): ` +
            `a fresh browser ${show(fresh)}; loaded again ${show(warm)}`);
process.exit(differ ? 1 : 0);
