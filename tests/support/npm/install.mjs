// install.mjs - what the node tests take from npm (puppeteer-core for the
// page's, typescript for the package's declarations, at the versions of
// package-lock.json beside this file), installed into a folder of the build
// tree by `npm ci`, with an npm cache and HOME of that folder's own; nothing
// is done when the folder already holds that lock's packages.
//
//   node install.mjs FOLDER          (NPM: the npm to run)
import {spawnSync} from "node:child_process";
import {copyFileSync, existsSync, mkdirSync, readFileSync} from "node:fs";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";

const folder = process.argv[2];
if (!folder) {
  console.error("usage: node install.mjs FOLDER");
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const lock = readFileSync(join(here, "package-lock.json"), "utf8");
const installed = join(folder, "node_modules", ".daycount-lock.json");
if (existsSync(installed) && readFileSync(installed, "utf8") === lock) process.exit(0);

mkdirSync(folder, {recursive: true});
for (const file of ["package.json", "package-lock.json"]) copyFileSync(join(here, file), join(folder, file));
const home = join(folder, "home");
const r = spawnSync(process.env.NPM || "npm", ["ci", "--no-audit", "--no-fund", "--prefer-offline"], {
  cwd: folder,
  stdio: "inherit",
  env: {...process.env, HOME: home, npm_config_cache: join(home, ".npm"), npm_config_update_notifier: "false"},
});
if (r.status !== 0) {
  console.error(`install.mjs: npm ci failed in ${folder} (the node tests need the npm registry once)`);
  process.exit(1);
}
copyFileSync(join(here, "package-lock.json"), installed);
