// kit.mjs - what the node tests share (js/test/, web/test/): the build's
// paths from the environment ctest gives them, scratch folders that clean
// up after themselves, an environment of their own for the programs they
// run (HOME and XDG_CONFIG_HOME in a scratch folder, so that no file of the
// machine's user is read), programs run as processes, and a seeded random
// source.  Owns no state but the folders it made.
import {spawnSync} from "node:child_process";
import {accessSync, constants, mkdtempSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {delimiter, join} from "node:path";
import {pathToFileURL} from "node:url";

// The value of the environment variable `name`, which the test's ctest
// entry sets; a test run by hand without it fails at once, saying so.
export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the test through ctest (or set it to the build's path)`);
  return value;
}

// The URL of the file that the exports map of the package in `folder`
// gives for `subpath` ("." for "daycount", "./hours" for "daycount/hours"):
// what a program that imports the package by that name loads.
export function packageEntry(folder, subpath = ".") {
  const {exports} = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
  const entry = exports?.[subpath]?.default;
  if (!entry) throw new Error(`${folder}/package.json exports nothing as '${subpath}'`);
  return pathToFileURL(join(folder, entry)).href;
}

const made = [];
process.on("exit", () => {
  for (const folder of made) rmSync(folder, {recursive: true, force: true});
});

// A new empty folder, removed when the test process ends.
export function scratchFolder(prefix = "daycount-test-") {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  made.push(folder);
  return folder;
}

// The environment for a program the test runs: the test's own, with HOME
// and XDG_CONFIG_HOME in a scratch folder (an npm cache of its own too),
// and `extra` over it.
export function ownEnvironment(extra = {}) {
  const home = scratchFolder("daycount-home-");
  return {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, ".config"),
    npm_config_cache: join(home, ".npm"),
    npm_config_update_notifier: "false",
    npm_config_fund: "false",
    npm_config_audit: "false",
    ...extra,
  };
}

// Runs `program` with `args` to its end: {status, stdout, stderr}, the
// output as text.  `input` is written to its standard input.
export function run(program, args, {input = "", env = ownEnvironment(), cwd} = {}) {
  const r = spawnSync(program, args, {input, env, cwd, encoding: "utf8", maxBuffer: 1 << 28});
  if (r.error) throw r.error;
  return {status: r.status, stdout: r.stdout, stderr: r.stderr};
}

// A seeded source of random numbers (mulberry32): the same seed, the same
// cases, so that a failure can be run again.
export function randomSource(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    // A whole number of lo .. hi, both included.
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    pick: (list) => list[Math.floor(next() * list.length)],
  };
}

// The seed of a run: DAYCOUNT_TEST_SEED when set, else a fixed one.
export function testSeed() {
  return Number(process.env.DAYCOUNT_TEST_SEED || 20271223);
}

// The Chromium to drive: CHROMIUM, else the first chromium (or Chrome) on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH || "").split(delimiter))
    for (const name of ["chromium", "chromium-browser", "google-chrome-stable", "google-chrome"]) {
      try {
        accessSync(join(folder, name), constants.X_OK);
        return join(folder, name);
      } catch {
        // not in this folder
      }
    }
  throw new Error("no Chromium: set CHROMIUM or put chromium on PATH");
}

// The options of puppeteer's launch for that Chromium: headless, with a
// fresh profile in `profile`, nothing fetched or updated behind the test's
// back, and the sandbox off only for root (it needs another user).
export function chromiumOptions(profile) {
  return {
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
  };
}
