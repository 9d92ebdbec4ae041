// hours.test.mjs - the package's working hours on epoch milliseconds: the
// answers of each call on shipped hours and on hours given, instants as
// numbers and Dates, the fractions of a second, the array forms beside the
// single calls, the zones the module carries, and the faults.
import assert from "node:assert/strict";
import {describe, test} from "node:test";

import {packageEntry, randomSource, required, testSeed} from "../../tests/support/kit.mjs";

// "daycount/hours", and "daycount" beside it.
const folder = required("DAYCOUNT_PACKAGE");
const daycount = await import(packageEntry(folder, "./hours"));
const {Calendar, DaycountError, zones} = daycount;
const dayCount = await import(packageEntry(folder, "."));

const H = 3600e3;
const ms = (stamp) => {
  const t = Date.parse(stamp);
  assert.ok(!Number.isNaN(t), stamp);
  return t;
};
const iso = (t) => new Date(t).toISOString();

function faults(call, message, index) {
  assert.throws(call, (e) => {
    assert.ok(e instanceof DaycountError, `a DaycountError, not ${e}`);
    if (message instanceof RegExp) assert.match(e.message, message);
    else assert.equal(e.message, message);
    assert.equal(e.index, index);
    return true;
  });
}

const nyse = Calendar.named("nyse");
const us = Calendar.named("us");
const chicago = {hours: "09:00-17:00", zone: "America/Chicago"};

describe("one instant", () => {
  test("adding working time: the close, the next day, backwards, nothing", () => {
    const rows = [
      // nyse: Thanksgiving on the 25th, a short Friday (09:30-13:00)
      [nyse, undefined, "2027-11-24T15:00-05:00", 2 * H, "2027-11-26T10:30-05:00"],
      [nyse, undefined, "2027-11-26T12:00-05:00", 2 * H, "2027-11-29T10:30-05:00"],
      [nyse, undefined, "2027-11-26T10:30-05:00", -2 * H, "2027-11-24T15:00-05:00"],
      [us, chicago, "2027-01-08T16:00-06:00", H, "2027-01-08T17:00-06:00"],   // at the close, not Monday
      [us, chicago, "2027-01-08T16:30-06:00", H, "2027-01-11T09:30-06:00"],
      [us, chicago, "2027-01-11T09:00-06:00", -H, "2027-01-08T16:00-06:00"],
      [us, chicago, "2027-01-09T10:00-06:00", 0, "2027-01-09T10:00-06:00"],   // adding nothing on a Saturday
      [us, chicago, "2027-01-15T15:00-06:00", 8 * H, "2027-01-19T15:00-06:00"],  // Martin Luther King Day
      [us, {hours: "09:00-12:00,13:00-17:00", zone: "America/Chicago"}, "2027-01-11T11:00-06:00", 2 * H,
       "2027-01-11T14:00-06:00"],
    ];
    for (const [cal, options, from, d, to] of rows)
      assert.equal(iso(cal.addWorkingTime(ms(from), d, options)), iso(ms(to)), `${cal.name} ${from} ${d}`);
  });

  test("working time between, open or not, the next opening and close", () => {
    const fri16 = ms("2027-01-08T16:00-06:00"), mon10 = ms("2027-01-11T10:00-06:00");
    assert.equal(us.workingTimeBetween(fri16, mon10, chicago), 2 * H);
    assert.equal(us.workingTimeBetween(mon10, fri16, chicago), -2 * H);
    assert.equal(us.workingTimeBetween(ms("2027-01-09T10:00-06:00"), ms("2027-01-10T10:00-06:00"), chicago), 0);
    assert.equal(us.isOpen(ms("2027-01-08T16:59:59-06:00"), chicago), true);
    assert.equal(us.isOpen(ms("2027-01-08T17:00-06:00"), chicago), false);
    assert.equal(iso(us.nextOpen(ms("2027-01-08T17:00-06:00"), chicago)), iso(ms("2027-01-11T09:00-06:00")));
    assert.equal(iso(us.nextOpen(fri16, chicago)), iso(fri16));  // an open instant is its own
    assert.equal(iso(us.nextClose(ms("2027-01-08T12:00-06:00"), chicago)), iso(ms("2027-01-08T17:00-06:00")));
    assert.equal(iso(nyse.nextClose(ms("2027-11-26T10:00-05:00"))), iso(ms("2027-11-26T13:00-05:00")));
  });

  test("a Date is an instant too; answers are epoch milliseconds", () => {
    const t = ms("2027-11-24T15:00-05:00");
    assert.equal(nyse.addWorkingTime(new Date(t), 2 * H), nyse.addWorkingTime(t, 2 * H));
    assert.equal(nyse.isOpen(new Date(t)), true);
    assert.equal(typeof nyse.nextOpen(new Date(t)), "number");
  });

  test("fractions of a second: an instant from the start of its second, a duration toward zero", () => {
    const t = ms("2027-01-08T16:00-06:00");
    table([
      [t + 999, H, t + H],                 // 16:00:00.999 counts from 16:00:00
      [t, H + 999, t + H],                  // 1 h 0.999 s is 1 h
      [t + 1500, -1999, t],                 // 16:00:01.5 less 1.999 s: less 1 s
      [t - 0.5, 1000, t - 1000 + 1000],     // 15:59:59.9995 counts from 15:59:59
    ], (from, d) => us.addWorkingTime(from, d, chicago));
    assert.equal(us.workingTimeBetween(t + 999, t + 1999, chicago), 1000);
    assert.equal(us.isOpen(ms("2027-01-08T08:59:59.999-06:00"), chicago), false);
  });

  test("the zone: the calendar's own, the one given, one refused", () => {
    assert.equal(nyse.hoursZone(), "America/New_York");
    assert.equal(us.hoursZone(chicago), "America/Chicago");
    assert.equal(nyse.hoursZone({zone: "America/New_York"}), "America/New_York");
    faults(() => nyse.isOpen(0, {zone: "Europe/London"}),
           "zone 'Europe/London': calendar 'nyse' counts its hours in its own zone, America/New_York");
    assert.equal(Calendar.named("target").hoursZone(), "Europe/Berlin");
    // Another zone's openings, the same instant.
    const t = ms("2027-01-08T15:30Z");
    assert.equal(us.isOpen(t, {hours: "09:00-17:00", zone: "Europe/London"}), true);
    assert.equal(us.isOpen(t, {hours: "09:00-17:00", zone: "Asia/Tokyo"}), false);
    assert.equal(us.isOpen(t, {hours: "09:00-17:00", zone: "UTC"}), true);
  });
});

describe("the zones the module carries", () => {
  test("its calendars' and the common ones, each loading; others refused with the list's name", () => {
    for (const z of ["America/New_York", "Europe/Berlin", "America/Chicago", "Europe/London", "Asia/Tokyo",
                     "Australia/Sydney", "Etc/UTC"])
      assert.ok(zones.includes(z), z);
    assert.deepEqual([...zones].sort(), zones);
    for (const zone of zones) assert.equal(us.hoursZone({hours: "09:00-17:00", zone}), zone);
    const unknown = /^zone '(.*)': unknown time zone: zone names come from the IANA time zone database, of which this build carries \d+ zones \(the package's `zones` lists them\), such as America\/New_York, Europe\/Berlin or UTC$/;
    faults(() => us.isOpen(0, {hours: "09:00-17:00", zone: "America/Winnipeg"}), unknown);
    faults(() => us.isOpen(0, {hours: "09:00-17:00", zone: "Mars/Olympus_Mons"}), unknown);
    faults(() => us.isOpen(0, {hours: "09:00-17:00", zone: "../etc/passwd"}), unknown);
  });

  test("a clock change: an 8-hour day stays 8 hours, the offsets move", () => {
    const mon = ms("2027-03-15T09:00-04:00");   // the Monday after the clocks went forward
    assert.equal(us.workingTimeBetween(ms("2027-03-12T09:00-05:00"), mon, {hours: "09:00-17:00", zone: "America/New_York"}), 8 * H);
    assert.equal(iso(nyse.nextOpen(ms("2027-03-13T12:00Z"))), iso(ms("2027-03-15T09:30-04:00")));
    assert.equal(iso(Calendar.named("target").nextOpen(ms("2027-10-30T12:00Z"))), "2027-11-01T06:00:00.000Z");
  });
});

describe("many instants", () => {
  const rng = randomSource(testSeed() + 31);
  const base = ms("2027-01-01T00:00Z");
  const instants = Float64Array.from({length: 3000}, () => base + rng.int(0, 3 * 365 * 86400) * 1000 + rng.int(0, 999));
  const durations = Float64Array.from({length: 3000}, () => rng.int(-40 * 3600, 40 * 3600) * 1000 + rng.int(-999, 999));
  const others = Float64Array.from(instants, (t) => t + rng.int(-10 * 86400, 10 * 86400) * 1000);

  test("each array form answers as its single call, element by element", () => {
    for (const [cal, options] of [[nyse, undefined], [us, chicago]]) {
      const each = (f) => Float64Array.from(instants, f);
      assert.deepEqual(cal.addWorkingTime(instants, durations, options),
                       Float64Array.from(instants, (t, i) => cal.addWorkingTime(t, durations[i], options)));
      assert.deepEqual(cal.addWorkingTime(instants, -90 * 60e3, options),
                       each((t) => cal.addWorkingTime(t, -90 * 60e3, options)));
      assert.deepEqual(cal.workingTimeBetween(instants, others, options),
                       Float64Array.from(instants, (t, i) => cal.workingTimeBetween(t, others[i], options)));
      assert.deepEqual(cal.isOpen(instants, options), Uint8Array.from(instants, (t) => cal.isOpen(t, options)));
      assert.deepEqual(cal.nextOpen(instants, options), each((t) => cal.nextOpen(t, options)));
      assert.deepEqual(cal.nextClose(instants, options), each((t) => cal.nextClose(t, options)));
    }
    assert.deepEqual(nyse.isOpen(new Float64Array(0)), new Uint8Array(0));
  });

  test("faults: the first faulty element, its place, the message", () => {
    const t = Float64Array.from([ms("2027-01-04T15:00Z"), ms("1989-06-01T15:00Z"), NaN]);
    faults(() => nyse.isOpen(t), /^at index 1: /, 1);
    faults(() => nyse.isOpen(t.subarray(2)), "at index 0: T 'NaN': not an instant (epoch milliseconds)", 0);
    faults(() => nyse.addWorkingTime(t.subarray(0, 1), new Float64Array([Infinity])),
           "at index 0: DURATION 'Infinity': not a duration (milliseconds)", 0);
    // An element past the first chunk of the module's (2048) keeps its place.
    const long = new Float64Array(5000).fill(ms("2027-01-04T15:00Z"));
    long[4321] = ms("9999-12-31T23:00Z");
    faults(() => nyse.nextClose(long), /^at index 4321: the next close after 9999-12-31T18:00-05:00 lies outside/, 4321);
    faults(() => nyse.workingTimeBetween(t, new Float64Array(2)), "the arrays differ in length: 3 and 2");
    faults(() => nyse.workingTimeBetween(t, [1, 2, 3]), "T2: a Float64Array of epoch milliseconds, as the first operand is one");
  });
});

describe("faults of one call", () => {
  test("instants, durations and options that are none", () => {
    for (const bad of [NaN, Infinity, "2027-01-01T10:00Z", null, undefined, 1e17])
      faults(() => nyse.isOpen(bad), `T '${String(bad)}': not an instant (epoch milliseconds or a Date)`);
    faults(() => nyse.nextOpen(new Date("no date")), "T 'Invalid Date': not an instant (epoch milliseconds or a Date)");
    faults(() => nyse.addWorkingTime(0, "2h"), "DURATION '2h': not a duration (milliseconds)");
    faults(() => nyse.workingTimeBetween(0, NaN), "T2 'NaN': not an instant (epoch milliseconds or a Date)");
    faults(() => us.isOpen(0, "09:00-17:00"), "options '09:00-17:00': not {hours, zone}");
    faults(() => us.isOpen(0, {hours: 9}), "hours '9': not openings (09:00-17:00)");
  });

  test("the library's faults, with its messages", () => {
    faults(() => us.isOpen(0), /^calendar 'us' has no opening hours: give them \(hours, such as 09:00-17:00\)/);
    faults(() => us.isOpen(0, {hours: "9-17", zone: "UTC"}), /^hours '9-17': /);
    faults(() => nyse.isOpen(ms("1989-12-31T15:00Z")), /outside the years of calendar 'nyse' \(1990-9999\)/);
    faults(() => nyse.addWorkingTime(ms("9999-12-31T15:00Z"), 10 * H), /outside the years of calendar 'nyse' \(1990-9999\)/);
    faults(() => nyse.schedule("2027-01-10", "2027-01-01"), /.+/);
  });

  test("schedule: each day's openings as instants", () => {
    assert.deepEqual(nyse.schedule("2027-11-25", "2027-11-26"), [
      {date: "2027-11-25", working: false, shortDay: false, openings: []},
      {date: "2027-11-26", working: true, shortDay: true,
       openings: [{begin: ms("2027-11-26T09:30-05:00"), end: ms("2027-11-26T13:00-05:00")}]},
    ]);
  });
});

function table(rows, call) {
  for (const [a, b, expected] of rows) assert.equal(call(a, b), expected, `for ${a} ${b}`);
}

describe("two entry points", () => {
  test("daycount/hours: the day count of daycount and working hours; daycount: the day count alone", () => {
    // The same day count, over a module of its own: calendars of their own, one DaycountError.
    const plain = dayCount.Calendar.named("nyse");
    assert.notEqual(plain, nyse);
    assert.ok(nyse instanceof Calendar && !(plain instanceof Calendar));
    assert.equal(Calendar.named("NYSE"), nyse);
    const office = 'name = "office"\ndescription = "us"\nextends = "us"\n';
    assert.equal(Calendar.fromToml(office, "office.toml").add("2027-12-23", 10), "2028-01-10");
    assert.equal(dayCount.Calendar.fromToml(office, "office.toml").add("2027-12-23", 10), "2028-01-10");
    assert.deepEqual(nyse.add(Int32Array.of(20810, 20811), 3), plain.add(Int32Array.of(20810, 20811), 3));
    assert.deepEqual(nyse.holidays(2027), plain.holidays(2027));
    assert.deepEqual(Calendar.names, dayCount.Calendar.names);
    assert.equal(daycount.version, dayCount.version);
    assert.equal(DaycountError, dayCount.DaycountError);
    for (const name of ["toDayNumber", "fromDayNumber", "toDayNumbers", "fromDayNumbers"])
      assert.equal(daycount[name], dayCount[name], name);
    faults(() => nyse.add("2027-02-30", 1), "DATE '2027-02-30': February 2027 has 28 days");
    assert.throws(() => new Calendar(), TypeError);

    // Working hours on this side alone.
    for (const call of ["addWorkingTime", "workingTimeBetween", "isOpen", "nextOpen", "nextClose", "schedule", "hoursZone"]) {
      assert.equal(typeof nyse[call], "function", call);
      assert.equal(plain[call], undefined, call);
    }
    assert.equal(dayCount.zones, undefined);
    assert.deepEqual(Object.keys(dayCount).sort(),
                     ["Calendar", "DaycountError", "fromDayNumber", "fromDayNumbers", "toDayNumber", "toDayNumbers", "version"]);
    assert.deepEqual(Object.keys(daycount).sort(), [...Object.keys(dayCount), "zones"].sort());
  });
});
