// types.test.mjs - the package's declarations (daycount.d.ts, hours.d.ts)
// as TypeScript reads them, through the package's "exports" as a program
// resolves "daycount" and "daycount/hours": a program using every call type-checks under --strict, and
// each misuse marked @ts-expect-error below is refused (TypeScript fails on
// a mark that it does not need).  TypeScript from the fixture npm.install.
import assert from "node:assert/strict";
import {mkdirSync, symlinkSync, writeFileSync} from "node:fs";
import {join} from "node:path";
import {test} from "node:test";

import {required, run, scratchFolder} from "../../tests/support/kit.mjs";

const packageFolder = required("DAYCOUNT_PACKAGE");
const tsc = join(required("DAYCOUNT_NODE_TEST_MODULES"), "node_modules", "typescript", "bin", "tsc");

const program = `
import {Calendar, DaycountError, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers, version} from "daycount";
import type {DateInput, DateText, DayOff, Land, ListedHoliday} from "daycount";
import {Calendar as HoursCalendar, DaycountError as HoursError, fromDayNumbers as hoursDates, version as hoursVersion,
        zones} from "daycount/hours";
import type {DateText as HoursDateText, DayHours, HoursOptions, Instant} from "daycount/hours";

const us: Calendar = Calendar.named("us");
const start: DateInput = {year: 2027, month: 12, day: 23};
const due: DateText = us.add("2027-12-23", 10);
const back: string = us.add(start, -1);
const many: Int32Array = us.add(new Int32Array(3), 1);
const each: Int32Array = us.add(new Int32Array(3), new Int32Array(3));
const land: Land = "after";
const landed: string = us.addCalendarDays("2027-12-23", 1, land);
const landedMany: Int32Array = us.addCalendarDays(new Int32Array(2), 5);
const count: number = us.between("2027-01-01", "2027-12-31", {inclusive: true});
const counts: Int32Array = us.between(new Int32Array(1), new Int32Array(1));
const works: boolean = us.isWorkingDay("2027-07-05");
const workMany: Uint8Array = us.isWorkingDay(new Int32Array(1));
const listed: ListedHoliday[] = us.holidays(2027, 2028);
const actual: string | null = listed[0].actual;
const working: string[] = us.days("2027-01-01", "2027-01-31");
const off: DayOff[] = us.days("2027-01-01", "2027-01-31", {off: true});
const either: string[] | DayOff[] = us.days("2027-01-01", "2027-01-31", {off: Math.random() > 0.5});
const names: string[] = Calendar.names;
const office = Calendar.fromToml("name = 'office'", "office.toml");
const years: number = office.lastYear - office.firstYear;
const about: string = office.name + office.description + office.origin + office.weekend;
try {
  us.add("1500-01-01", 1);
} catch (e) {
  if (e instanceof DaycountError) {
    const index: number | undefined = e.index;
    const message: string = e.message;
  }
}
const day: number = toDayNumber("2027-01-01");
const text: string = fromDayNumber(day);
const days: Int32Array = toDayNumbers(["2027-01-01", {year: 2027, month: 1, day: 2}]);
const texts: string[] = fromDayNumbers(days);
const v: string = version;
const nyse = HoursCalendar.named("nyse");
const usHours: HoursCalendar = HoursCalendar.fromToml("name = 'office'", "office.toml");
const dayCountToo: Calendar = nyse;
const nyseDue: HoursDateText = nyse.add("2027-12-23", 10) + nyse.days("2027-01-01", "2027-01-31")[0];
const sameError: typeof DaycountError = HoursError;
const bothDates: string[] = hoursDates(nyse.add(new Int32Array(1), 1));
const sameVersion: string = hoursVersion;
const later: number = nyse.addWorkingTime(Date.now(), 2 * 3600e3);
const laterDate: number = nyse.addWorkingTime(new Date(), -60e3, {zone: "America/New_York"});
const hoursGiven: HoursOptions = {hours: "09:00-17:00", zone: "America/Chicago"};
const laterMany: Float64Array = usHours.addWorkingTime(new Float64Array(2), 3600e3, hoursGiven);
const laterEach: Float64Array = usHours.addWorkingTime(new Float64Array(2), new Float64Array(2), hoursGiven);
const worked: number = nyse.workingTimeBetween(0, new Date());
const workedMany: Float64Array = nyse.workingTimeBetween(new Float64Array(1), new Float64Array(1));
const open: boolean = nyse.isOpen(Date.now());
const openMany: Uint8Array = nyse.isOpen(new Float64Array(1));
const opens: number = nyse.nextOpen(0) + nyse.nextClose(new Date());
const opensMany: Float64Array = nyse.nextClose(nyse.nextOpen(new Float64Array(1)));
const week: DayHours[] = nyse.schedule("2027-11-22", {year: 2027, month: 11, day: 26});
const firstOpening: number = week[4].openings[0].begin;
const short: boolean = week[4].shortDay && week[4].working;
const zone: string = nyse.hoursZone() + zones[0];
const when: Instant = new Date();

// @ts-expect-error a Date is no day
us.add(new Date(), 1);
// @ts-expect-error an instant is no text
nyse.isOpen("2027-01-08T16:00");
// @ts-expect-error no such option
nyse.nextOpen(0, {openings: "09:00-17:00"});
// @ts-expect-error the array forms take Float64Arrays of epoch milliseconds
nyse.nextClose(new Int32Array(1));
// @ts-expect-error calendars come from Calendar.named and Calendar.fromToml
new Calendar();
// @ts-expect-error so do those of daycount/hours
new HoursCalendar();
// @ts-expect-error the day count's calendars have no working hours
us.isOpen(Date.now());
// @ts-expect-error nor does daycount carry zones
import("daycount").then((m) => m.zones);
// @ts-expect-error no such landing
us.addCalendarDays("2027-12-23", 1, "later");
// @ts-expect-error an array of days answers an array
const notText: string = us.add(new Int32Array(1), 1);
// @ts-expect-error an array of numbers is no Int32Array of day numbers
us.add([1, 2], 1);
// @ts-expect-error the name is not to be changed
us.name = "other";
`;

test("the declarations type-check a program of every call, and refuse the misuses", () => {
  const folder = scratchFolder("daycount-types-");
  mkdirSync(join(folder, "node_modules"));
  symlinkSync(packageFolder, join(folder, "node_modules", "daycount"), "dir");
  writeFileSync(join(folder, "package.json"), JSON.stringify({name: "user", private: true, type: "module"}));
  writeFileSync(join(folder, "program.ts"), program);
  writeFileSync(join(folder, "tsconfig.json"), JSON.stringify({
    compilerOptions: {strict: true, noEmit: true, target: "es2022", module: "nodenext", moduleResolution: "nodenext",
                      types: [], noUnusedLocals: false},
    files: ["program.ts"],
  }));
  const r = run(process.execPath, [tsc, "-p", join(folder, "tsconfig.json")], {cwd: folder});
  assert.equal(r.status, 0, r.stdout + r.stderr);
});
