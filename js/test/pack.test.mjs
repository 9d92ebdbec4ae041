// pack.test.mjs - the package as npm gives it to a user: `npm pack` of the
// package folder the wasm build makes (DAYCOUNT_PACKAGE), the tarball's
// files, then `npm install ./daycount-*.tgz` into a fresh folder (offline:
// the package has no dependencies) and a program there that imports
// "daycount" and "daycount/hours" by name, as the README shows.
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

test("npm pack, install into a fresh folder, import both entry points and count there", () => {
  const out = scratchFolder("daycount-pack-");
  const packed = run(npm, ["pack", "--json", "--pack-destination", out], {cwd: folder, env});
  assert.equal(packed.status, 0, packed.stderr);
  const [info] = JSON.parse(packed.stdout);
  assert.equal(info.name, "daycount");
  assert.equal(info.version, version);
  assert.equal(info.filename, `daycount-${version}.tgz`);
  assert.deepEqual(info.files.map((f) => f.path).sort(),
                   ["README.md", "core.js", "daycount.d.ts", "daycount.js", "daycount_hours_wasm.mjs", "daycount_wasm.mjs",
                    "hours.d.ts", "hours.js", "package.json"]);

  const user = scratchFolder("daycount-user-");
  writeFileSync(join(user, "package.json"), JSON.stringify({name: "user", version: "1.0.0", private: true}));
  const installed = run(npm, ["install", "--offline", "--no-audit", "--no-fund", join(out, info.filename)],
                        {cwd: user, env});
  assert.equal(installed.status, 0, installed.stderr);
  assert.equal(JSON.parse(readFileSync(join(user, "node_modules", "daycount", "package.json"), "utf8")).version, version);

  writeFileSync(join(user, "use.mjs"), `
import {Calendar, DaycountError, toDayNumbers, fromDayNumbers, version} from "daycount";
import * as hours from "daycount/hours";
const us = Calendar.named("us");
const nyse = hours.Calendar.named("nyse");
const office = {hours: "09:00-17:00", zone: "America/Chicago"};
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
  dayCountHours: typeof us.addWorkingTime,
  hours: {
    add: new Date(nyse.addWorkingTime(Date.parse("2027-11-24T15:00-05:00"), 2 * 3600e3)).toISOString(),
    between: hours.Calendar.named("us").workingTimeBetween(Date.parse("2027-01-08T16:00-06:00"),
                                                           Date.parse("2027-01-11T10:00-06:00"), office),
    days: nyse.add("2027-12-23", 10),
    sameError: hours.DaycountError === DaycountError,
    zones: hours.zones.includes("America/New_York"),
  },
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
    dayCountHours: "undefined",
    hours: {add: "2027-11-26T15:30:00.000Z", between: 7200000, days: "2028-01-07", sameError: true, zones: true},
  });
});
