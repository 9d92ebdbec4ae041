// pack.test.mjs - the package as npm gives it to a user: `npm pack` of the
// package folder the wasm build makes (DAYCOUNT_PACKAGE), the tarball's
// files, then `npm install ./daycount-*.tgz` into a fresh folder (offline:
// the package has no dependencies) and a program there that imports
// "daycount" by name, as the README shows.
import assert from "node:assert/strict";
import {readFileSync, writeFileSync} from "node:fs";
import {join} from "node:path";
import {test} from "node:test";

import {ownEnvironment, required, run, scratchFolder} from "../../tests/support/kit.mjs";

const folder = required("DAYCOUNT_PACKAGE");
const npm = required("NPM");
const node = process.execPath;
const version = JSON.parse(readFileSync(join(folder, "package.json"), "utf8")).version;
const env = ownEnvironment();

test("npm pack, install into a fresh folder, import and count there", () => {
  const out = scratchFolder("daycount-pack-");
  const packed = run(npm, ["pack", "--json", "--pack-destination", out], {cwd: folder, env});
  assert.equal(packed.status, 0, packed.stderr);
  const [info] = JSON.parse(packed.stdout);
  assert.equal(info.name, "daycount");
  assert.equal(info.version, version);
  assert.equal(info.filename, `daycount-${version}.tgz`);
  assert.deepEqual(info.files.map((f) => f.path).sort(),
                   ["README.md", "daycount.d.ts", "daycount.js", "daycount_wasm.mjs", "package.json"]);

  const user = scratchFolder("daycount-user-");
  writeFileSync(join(user, "package.json"), JSON.stringify({name: "user", version: "1.0.0", private: true}));
  const installed = run(npm, ["install", "--offline", "--no-audit", "--no-fund", join(out, info.filename)],
                        {cwd: user, env});
  assert.equal(installed.status, 0, installed.stderr);
  assert.equal(JSON.parse(readFileSync(join(user, "node_modules", "daycount", "package.json"), "utf8")).version, version);

  writeFileSync(join(user, "use.mjs"), `
import {Calendar, DaycountError, toDayNumbers, fromDayNumbers, version} from "daycount";
const us = Calendar.named("us");
let fault = null;
try { us.add("1970-06-01", 1); } catch (e) { fault = [e instanceof DaycountError, e.message]; }
console.log(JSON.stringify({
  version,
  add: us.add("2027-12-23", 10),
  back: Calendar.named("uk").add("2027-12-23", -10),
  between: us.between("2027-01-01", "2027-12-31"),
  check: us.isWorkingDay("2027-07-05"),
  holidays: us.holidays(2027).length,
  many: fromDayNumbers(us.add(toDayNumbers(["2027-12-23", "2027-12-24"]), 1)),
  fault,
}));
`);
  const used = run(node, ["use.mjs"], {cwd: user, env});
  assert.equal(used.status, 0, used.stderr);
  assert.equal(used.stderr, "");
  assert.deepEqual(JSON.parse(used.stdout), {
    version,
    add: "2028-01-10",
    back: "2027-12-09",
    between: 249,
    check: false,
    holidays: 12,
    many: ["2027-12-27", "2027-12-27"],
    fault: [true, "DATE '1970-06-01': outside the years of calendar 'us' (1971-9999)"],
  });
});
