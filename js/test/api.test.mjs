// api.test.mjs - the package's calls, as a program imports them from the
// package folder the wasm build makes (DAYCOUNT_PACKAGE): the answers of
// each form, the dates and counts it takes and refuses, the calendars, the
// array forms beside the single ones, and the faults.
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {join} from "node:path";
import {describe, test} from "node:test";
import {pathToFileURL} from "node:url";

import {randomSource, required, testSeed} from "../../tests/support/kit.mjs";

const folder = required("DAYCOUNT_PACKAGE");
const daycount = await import(pathToFileURL(join(folder, "daycount.js")).href);
const {Calendar, DaycountError, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers} = daycount;

// Runs each row's call and compares its answer, naming the row on failure.
function table(rows, call) {
  for (const {args, expected} of rows) assert.deepEqual(call(...args), expected, `for ${JSON.stringify(args)}`);
}

// Asserts that call() throws a DaycountError whose message is `message`
// (a string: exactly; a RegExp: matching) and whose index is `index`.
function faults(call, message, index) {
  assert.throws(call, (e) => {
    assert.ok(e instanceof DaycountError, `a DaycountError, not ${e}`);
    assert.ok(e instanceof Error);
    assert.equal(e.name, "DaycountError");
    if (message instanceof RegExp) assert.match(e.message, message);
    else assert.equal(e.message, message);
    assert.equal(e.index, index);
    return true;
  });
}

describe("one date", () => {
  const us = Calendar.named("us");

  test("add: working days after and before, the start never counted", () => {
    table([
      {args: ["2027-12-23", 1], expected: "2027-12-27"},    // Christmas observed on Friday the 24th
      {args: ["2027-12-27", -1], expected: "2027-12-23"},
      {args: ["2027-12-23", 10], expected: "2028-01-10"},   // past New Year's Day observed on 2027-12-31
      {args: ["2027-12-23", -10], expected: "2027-12-09"},
      {args: ["2027-12-25", 0], expected: "2027-12-25"},    // 0: the start itself, a day off or not
      {args: ["2027-12-25", 1], expected: "2027-12-27"},
      {args: [{year: 2027, month: 12, day: 23}, 1], expected: "2027-12-27"},
      {args: ["9999-12-30", 1], expected: "9999-12-31"},
    ], (date, n) => us.add(date, n));
  });

  test("addCalendarDays: landing where it ends, after or before", () => {
    table([
      {args: ["2027-12-23", 1, "any"], expected: "2027-12-24"},
      {args: ["2027-12-23", 1, "after"], expected: "2027-12-27"},
      {args: ["2027-12-23", 1, "before"], expected: "2027-12-23"},
      {args: ["2027-12-23", 2], expected: "2027-12-25"},    // "any" by default
      {args: ["2027-12-28", -3, "before"], expected: "2027-12-23"},
      {args: ["2027-12-28", -3, "after"], expected: "2027-12-27"},
    ], (date, n, land) => us.addCalendarDays(date, n, land));
  });

  test("between: one end or both, negative backwards", () => {
    table([
      {args: ["2027-01-01", "2027-12-31", {}], expected: 249},
      {args: ["2027-01-01", "2027-12-31", {inclusive: true}], expected: 249},  // January 1 is a holiday
      {args: ["2027-02-01", "2027-02-28", {}], expected: 18},
      {args: ["2027-02-01", "2027-02-28", {inclusive: true}], expected: 19},
      {args: ["2027-12-31", "2027-01-01", {}], expected: -249},
      {args: ["2027-03-01", "2027-03-01", {}], expected: 0},
      {args: ["2027-03-01", "2027-03-01", {inclusive: true}], expected: 1},
      {args: ["2027-03-06", "2027-03-06", {inclusive: true}], expected: 0},      // a Saturday
    ], (from, to, options) => us.between(from, to, options));
    assert.equal(us.between("2027-02-01", "2027-02-28"), 18);
  });

  test("isWorkingDay", () => {
    table([
      {args: ["2027-07-05"], expected: false},  // July 4th observed on Monday
      {args: ["2027-07-03"], expected: false},  // a Saturday
      {args: ["2027-07-06"], expected: true},
    ], (date) => us.isWorkingDay(date));
  });

  test("holidays: by observed day, with the rule's own day when it is another", () => {
    const list = us.holidays(2027);
    assert.equal(list.length, 12);
    assert.deepEqual(list[0], {date: "2027-01-01", name: "New Year's Day", actual: null});
    assert.deepEqual(list.at(-1), {date: "2027-12-31", name: "New Year's Day", actual: "2028-01-01"});
    assert.deepEqual(list.find((h) => h.date === "2027-07-05"),
                     {date: "2027-07-05", name: "Independence Day", actual: "2027-07-04"});
    assert.equal(us.holidays(2027, 2028).length, list.length + us.holidays(2028).length);
  });

  test("days: the working days of a span, or its days off named", () => {
    assert.deepEqual(us.days("2027-12-23", "2027-12-28"), ["2027-12-23", "2027-12-27", "2027-12-28"]);
    assert.deepEqual(us.days("2027-12-20", "2027-12-31", {off: true}), [
      {date: "2027-12-24", name: "Christmas Day"},
      {date: "2027-12-25", name: "weekend"},
      {date: "2027-12-26", name: "weekend"},
      {date: "2027-12-31", name: "New Year's Day"},
    ]);
    assert.equal(us.days("1971-01-01", "9999-12-31").length, us.between("1971-01-01", "9999-12-31", {inclusive: true}));
  });
});

describe("dates and counts", () => {
  const ca = Calendar.named("ca");

  test("a date as text or as {year, month, day}, never a Date", () => {
    table([
      {args: ["2024-02-29"], expected: toDayNumber({year: 2024, month: 2, day: 29})},
      {args: ["1970-01-01"], expected: 0},
      {args: ["1969-12-31"], expected: -1},
      {args: ["1583-01-01"], expected: -141349},
      {args: ["9999-12-31"], expected: 2932896},
    ], toDayNumber);
    faults(() => ca.add(new Date(2027, 11, 23), 1),
           `DATE: a Date is an instant, whose day depends on the time zone; pass "YYYY-MM-DD" or {year, month, day}`);
  });

  test("malformed dates, with daycalc's reasons", () => {
    const rows = [
      ["2027-02-30", "DATE '2027-02-30': February 2027 has 28 days"],
      ["2027-13-01", "DATE '2027-13-01': there is no month 13"],
      ["2027-00-10", "DATE '2027-00-10': there is no month 0"],
      ["2027-01-00", "DATE '2027-01-00': January 2027 has 31 days"],
      ["1500-01-01", "DATE '1500-01-01': the year is outside 1583-9999"],
      ["2027-1-5", "DATE '2027-1-5': not a date (YYYY-MM-DD)"],
      ["2027/01/05", "DATE '2027/01/05': not a date (YYYY-MM-DD)"],
      [" 2027-01-05", "DATE ' 2027-01-05': not a date (YYYY-MM-DD)"],
      ["", "DATE '': not a date (YYYY-MM-DD)"],
      [20000, "DATE '20000': not a date (YYYY-MM-DD or {year, month, day})"],
      [null, "DATE 'null': not a date (YYYY-MM-DD or {year, month, day})"],
      [{year: 2027, month: 2}, "DATE '[object Object]': not a date (YYYY-MM-DD or {year, month, day})"],
      [{year: 2027, month: 2.5, day: 1}, "DATE {year: 2027, month: 2.5, day: 1}: not a date (whole numbers)"],
      [{year: 2027, month: 2, day: 29}, "DATE '2027-02-29': February 2027 has 28 days"],
    ];
    for (const [date, message] of rows) faults(() => ca.add(date, 1), message);
    faults(() => ca.between("2027-01-01", "2027-02-30"), "DATE2 '2027-02-30': February 2027 has 28 days");
    faults(() => ca.days("x", "2027-01-01"), "FROM 'x': not a date (YYYY-MM-DD)");
  });

  test("counts are whole numbers", () => {
    for (const n of [1.5, NaN, Infinity, "10", undefined, 2 ** 60])
      faults(() => ca.add("2027-01-05", n), `N '${String(n)}': not a whole number of days`);
    for (const land of ["later", "toString", "AFTER", 1])
      faults(() => ca.addCalendarDays("2027-01-05", 1, land), `land '${land}': not one of any, after, before`);
  });

  test("a date or a result outside the calendar's years: the library's message", () => {
    const us = Calendar.named("us");
    faults(() => us.add("1970-06-01", 1), "DATE '1970-06-01': outside the years of calendar 'us' (1971-9999)");
    faults(() => us.add("1971-01-05", -100), "the result of 1971-01-05 -100 lies outside the years of calendar 'us' (1971-9999)");
    faults(() => us.add("9999-12-30", 2), "the result of 9999-12-30 2 lies outside the years of calendar 'us' (1971-9999)");
    faults(() => us.add("2027-01-05", 2 ** 40), /^the result of 2027-01-05 1099511627776 lies outside/);
    faults(() => us.between("2027-01-01", "1970-01-01"), "DATE2 '1970-01-01': outside the years of calendar 'us' (1971-9999)");
    faults(() => us.holidays(1970), "YEAR '1970': outside the years of calendar 'us' (1971-9999)");
    faults(() => us.holidays(2028, 2027), "LAST_YEAR '2027': before YEAR 2028");
    faults(() => us.holidays(2027.5), "YEAR '2027.5': not a year");
    faults(() => us.days("2027-01-05", "2027-01-01"), "TO '2027-01-01': before FROM 2027-01-05");
  });

  test("day numbers and back", () => {
    const rng = randomSource(testSeed());
    for (let i = 0; i < 2000; ++i) {
      const n = rng.int(toDayNumber("1583-01-01"), toDayNumber("9999-12-31"));
      assert.equal(toDayNumber(fromDayNumber(n)), n);
    }
    assert.equal(fromDayNumber(0), "1970-01-01");
    assert.equal(fromDayNumber(-141350), "1582-12-31");   // outside the years: written all the same
    assert.equal(fromDayNumber(-719529), "-0001-12-31");
    assert.deepEqual(fromDayNumbers(toDayNumbers(["2027-12-23", {year: 1583, month: 1, day: 1}])),
                     ["2027-12-23", "1583-01-01"]);
    faults(() => toDayNumbers(["2027-12-23", "2027-02-30"]), "at index 1: DATE '2027-02-30': February 2027 has 28 days", 1);
    faults(() => fromDayNumber(1.5), "day number '1.5': not a whole number");
  });
});

describe("calendars", () => {
  test("the shipped ones by name, in any letter case, one object each", () => {
    assert.deepEqual(Calendar.names, ["fed", "ca", "none", "nyse", "target", "uk", "us"]);
    assert.equal(Calendar.named("US"), Calendar.named("us"));
    assert.equal(Calendar.named(), Calendar.named("us"));
    const rows = {
      fed: [1583, "1111100"], ca: [1583, "1111100"], none: [1583, "1111100"], nyse: [1990, "1111100"],
      target: [1999, "1111100"], uk: [1978, "1111100"], us: [1971, "1111100"],
    };
    for (const [name, [first, weekend]] of Object.entries(rows)) {
      const cal = Calendar.named(name);
      assert.equal(cal.name, name);
      assert.equal(cal.firstYear, first);
      assert.equal(cal.lastYear, 9999);
      assert.equal(cal.weekend, weekend);
      assert.ok(cal.description.length > 10);
    }
    faults(() => Calendar.named("mars"), "unknown calendar 'mars' (shipped: fed, ca, none, nyse, target, uk, us)");
    assert.throws(() => new Calendar(), TypeError);
  });

  const office = `name = "office"
description = "us and the office's own days"
extends = "us"

[[holiday]]
name = "Office party"
date = 2027-12-23
`;

  test("fromToml: a calendar file's text, extending a shipped one", () => {
    const cal = Calendar.fromToml(office, "office.toml");
    assert.equal(cal.name, "office");
    assert.equal(cal.firstYear, 1971);
    assert.equal(cal.isWorkingDay("2027-12-23"), false);
    assert.equal(cal.add("2027-12-22", 1), "2027-12-27");
    assert.deepEqual(cal.days("2027-12-23", "2027-12-23", {off: true}), [{date: "2027-12-23", name: "Office party"}]);
    assert.equal(Calendar.fromToml(office, "office.toml"), cal);
    assert.equal(Calendar.named("us").isWorkingDay("2027-12-23"), true);  // us itself unchanged
  });

  test("fromToml: a file that does not load, at its line", () => {
    faults(() => Calendar.fromToml('name = "x"\nfirst_year = [\n', "broken.toml"), /^broken\.toml:2: /);
    faults(() => Calendar.fromToml('name = "x"\ndescription = "y"\nextends = "../us.toml"\n', "path.toml"), /^path\.toml:3: /);
    faults(() => Calendar.fromToml(office.replace("2027-12-23", "2027-12-32"), "office.toml"), /^office\.toml:7: /);
    faults(() => Calendar.fromToml(42), "calendar.toml: the calendar file's text is no string");
  });
});

describe("arrays of day numbers", () => {
  const cal = Calendar.named("uk");
  const rng = randomSource(testSeed() + 1);
  const size = 5000;
  const starts = new Int32Array(size), ends = new Int32Array(size), counts = new Int32Array(size);
  for (let i = 0; i < size; ++i) {
    starts[i] = rng.int(toDayNumber("1990-01-01"), toDayNumber("2100-12-31"));
    ends[i] = starts[i] + rng.int(-800, 800);
    counts[i] = rng.int(-500, 500);
  }
  const each = (values, call) => Array.from(values, (_, i) => call(i));

  test("each answers as the single form, element by element", () => {
    assert.deepEqual(fromDayNumbers(cal.add(starts, counts)),
                     each(starts, (i) => cal.add(fromDayNumber(starts[i]), counts[i])));
    assert.deepEqual(fromDayNumbers(cal.add(starts, 7)), each(starts, (i) => cal.add(fromDayNumber(starts[i]), 7)));
    for (const land of ["any", "after", "before"])
      assert.deepEqual(fromDayNumbers(cal.addCalendarDays(starts, counts, land)),
                       each(starts, (i) => cal.addCalendarDays(fromDayNumber(starts[i]), counts[i], land)));
    for (const inclusive of [false, true])
      assert.deepEqual([...cal.between(starts, ends, {inclusive})],
                       each(starts, (i) => cal.between(fromDayNumber(starts[i]), fromDayNumber(ends[i]), {inclusive})));
    const working = cal.isWorkingDay(starts);
    assert.ok(working instanceof Uint8Array);
    assert.deepEqual([...working], each(starts, (i) => (cal.isWorkingDay(fromDayNumber(starts[i])) ? 1 : 0)));
  });

  test("answers of the right kind and length; the operands left as they were", () => {
    const copy = starts.slice();
    const out = cal.add(starts, counts);
    assert.ok(out instanceof Int32Array);
    assert.equal(out.length, size);
    assert.deepEqual(starts, copy);
    assert.deepEqual(cal.add(new Int32Array(0), 1), new Int32Array(0));
    assert.deepEqual(cal.between(new Int32Array(0), new Int32Array(0)), new Int32Array(0));
  });

  test("a faulty element: thrown with its place, past the first chunk too", () => {
    const days = new Int32Array(10000).fill(toDayNumber("2027-01-04"));
    days[7000] = toDayNumber("1583-01-01");  // before uk's years
    faults(() => cal.add(days, 1), "at index 7000: DATE '1583-01-01': outside the years of calendar 'uk' (1978-9999)", 7000);
    faults(() => cal.isWorkingDay(days), /^at index 7000: DATE '1583-01-01'/, 7000);
    const n = new Int32Array(10000).fill(1);
    n[9999] = -20000000;
    faults(() => cal.add(new Int32Array(10000).fill(toDayNumber("2027-01-04")), n),
           /^at index 9999: the result of 2027-01-04 -20000000 lies outside/, 9999);
    faults(() => cal.between(days, days.subarray(1)), "the arrays differ in length: 10000 and 9999");
    faults(() => cal.add(days, new Int32Array(3)), "the arrays differ in length: 10000 and 3");
    faults(() => cal.between(days, ["2027-01-01"]), "DATE2: an Int32Array of day numbers, as the first operand is one");
  });

  test("a million dates at once", () => {
    const many = new Int32Array(1 << 20);
    for (let i = 0; i < many.length; ++i) many[i] = toDayNumber("2000-01-01") + (i % 20000);
    const out = cal.add(many, 10);
    assert.equal(out[12345], toDayNumber(cal.add(fromDayNumber(many[12345]), 10)));
    assert.equal(out[many.length - 1], toDayNumber(cal.add(fromDayNumber(many[many.length - 1]), 10)));
  });
});

test("the version is the package's", () => {
  assert.equal(daycount.version, JSON.parse(readFileSync(join(folder, "package.json"), "utf8")).version);
});
