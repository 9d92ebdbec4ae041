// daycalc.test.mjs - the package's answers beside daycalc's, the program
// built beside it (DAYCALC), run as a process: random questions on every
// shipped calendar, each operation as daycalc's batch of lines answers it
// (an empty line and a message for a fault), the single and the array
// forms both, faults and their messages included; then holiday listings
// and the days of spans.  DAYCOUNT_TEST_SEED chooses the cases.
import assert from "node:assert/strict";
import {describe, test} from "node:test";

import {packageEntry, randomSource, required, run, testSeed} from "../../tests/support/kit.mjs";

const daycalc = required("DAYCALC");
// "daycount", and "daycount/hours" for working hours.
const daycount = await import(packageEntry(required("DAYCOUNT_PACKAGE"), "."));
const {Calendar, DaycountError, toDayNumber, fromDayNumber} = daycount;
const hours = await import(packageEntry(required("DAYCOUNT_PACKAGE"), "./hours"));

const CASES = 400;  // per operation and calendar
const seed = testSeed();

// daycalc's answers to `lines`, one per line: {answer} or {fault: message}.
function daycalcBatch(args, lines) {
  const r = run(daycalc, [...args, "-"], {input: lines.join("\n") + "\n"});
  const answers = r.stdout.split("\n").slice(0, lines.length);
  const faults = new Map();
  for (const line of r.stderr.split("\n")) {
    const m = /^daycalc: line (\d+): (.*)$/.exec(line);
    if (m) faults.set(Number(m[1]) - 1, m[2]);
  }
  assert.equal(answers.length, lines.length, `daycalc ${args.join(" ")}: ${r.stderr}`);
  return answers.map((answer, i) => (faults.has(i) ? {fault: faults.get(i)} : {answer}));
}

// The package's answer to call(): {answer: text} or {fault: message}.
function packageAnswer(call) {
  try {
    return {answer: String(call())};
  } catch (e) {
    if (!(e instanceof DaycountError)) throw e;
    return {fault: e.message};
  }
}

// Random dates of a calendar's years (now and then just outside them, or at
// their ends) and counts short, long and very long.
function cases(rng, cal) {
  const first = toDayNumber({year: cal.firstYear, month: 1, day: 1});
  const last = toDayNumber("9999-12-31");
  const day = () => {
    const r = rng.next();
    if (r < 0.02) return first - rng.int(1, 400);
    if (r < 0.05) return first + rng.int(0, 30);
    if (r < 0.08) return last - rng.int(0, 30);
    if (r < 0.5) return toDayNumber("1990-01-01") + rng.int(0, 365 * 60);
    return rng.int(first, last);
  };
  const count = () => {
    const r = rng.next();
    return r < 0.4 ? rng.int(-30, 30) : r < 0.8 ? rng.int(-1000, 1000) : rng.int(-100000, 100000);
  };
  return Array.from({length: CASES}, () => ({a: day(), b: 0, n: count()})).map((c) => ({...c, b: c.a + count()}));
}

// The first fault of a list of answers, as the array form throws it.
function firstFault(answers) {
  const i = answers.findIndex((a) => a.fault !== undefined);
  return i < 0 ? null : {index: i, message: `at index ${i}: ${answers[i].fault}`};
}

// The array form beside the expected answers: on all the cases, the fault
// at the first faulty element (if any); on the cases without a fault, every
// answer (answer(out, k, i): the k-th answer, of case i).  callOn(indices)
// calls it on those cases.  A day number has no text that could be out of
// range: for a day before 1583 or after 9999 it is the calendar's years
// that the fault names.
function compareArray(cal, expected, callOn, answer) {
  const years = `outside the years of calendar '${cal.name}' (${cal.firstYear}-${cal.lastYear})`;
  const all = expected.map((_, i) => i);
  const fault = firstFault(expected.map((e) => e.fault === undefined ? e
    : {fault: e.fault.replace(/^(\w+ '[^']*'): the year is outside 1583-9999$/, `$1: ${years}`)}));
  if (fault)
    assert.throws(() => callOn(all), (e) => e instanceof DaycountError && e.index === fault.index && e.message === fault.message,
                  `the array form faults at ${fault.index}: ${fault.message}`);
  const fine = all.filter((i) => expected[i].fault === undefined);
  assert.ok(fine.length > expected.length / 2, "most cases have an answer");
  const out = callOn(fine);
  assert.deepEqual(fine.map((i, k) => ({answer: answer(out, k, i)})), fine.map((i) => expected[i]));
}

// The elements of `values` at `indices`, as an Int32Array.
const at = (values, indices) => Int32Array.from(indices, (i) => values[i]);

for (const name of Calendar.names) {
  describe(`calendar ${name}`, () => {
    const cal = Calendar.named(name);
    const rng = randomSource(seed + [...name].reduce((s, c) => s * 31 + c.charCodeAt(0), 0));
    const qs = cases(rng, cal);
    const starts = Int32Array.from(qs, (q) => q.a);
    const ends = Int32Array.from(qs, (q) => q.b);
    const counts = Int32Array.from(qs, (q) => q.n);
    const text = (n) => fromDayNumber(n);

    test("add N working days", () => {
      const expected = daycalcBatch(["add", "--cal", name], qs.map((q) => `${text(q.a)} ${q.n}`));
      assert.deepEqual(qs.map((q) => packageAnswer(() => cal.add(text(q.a), q.n))), expected);
      compareArray(cal, expected, (ix) => cal.add(at(starts, ix), at(counts, ix)), (out, k) => text(out[k]));
    });

    for (const land of ["any", "after", "before"]) {
      test(`add N calendar days, landing ${land}`, () => {
        const expected = daycalcBatch(["add", "--cal", name, "--calendar-days", "--land", land],
                                      qs.map((q) => `${text(q.a)} ${q.n}`));
        assert.deepEqual(qs.map((q) => packageAnswer(() => cal.addCalendarDays(text(q.a), q.n, land))), expected);
        compareArray(cal, expected, (ix) => cal.addCalendarDays(at(starts, ix), at(counts, ix), land),
                     (out, k) => text(out[k]));
      });
    }

    for (const inclusive of [false, true]) {
      test(`between${inclusive ? " --inclusive" : ""}`, () => {
        const expected = daycalcBatch(["between", "--cal", name, ...(inclusive ? ["--inclusive"] : [])],
                                      qs.map((q) => `${text(q.a)} ${text(q.b)}`));
        assert.deepEqual(qs.map((q) => packageAnswer(() => cal.between(text(q.a), text(q.b), {inclusive}))), expected);
        compareArray(cal, expected, (ix) => cal.between(at(starts, ix), at(ends, ix), {inclusive}), (out, k) => String(out[k]));
      });
    }

    test("check: a working day, the weekend, or the holiday", () => {
      const expected = daycalcBatch(["check", "--cal", name], qs.map((q) => text(q.a)));
      const checked = qs.map((q) => packageAnswer(() => cal.isWorkingDay(text(q.a))
        ? "working day" : cal.days(text(q.a), text(q.a), {off: true})[0].name));
      assert.deepEqual(checked, expected);
      compareArray(cal, expected, (ix) => cal.isWorkingDay(at(starts, ix)),
                   (out, k, i) => (out[k] === 1 ? "working day" : expected[i].answer === "working day" ? "a day off" : expected[i].answer));
    });

    test("holidays of years", () => {
      for (let k = 0; k < 6; ++k) {
        const y = k === 0 ? cal.firstYear : k === 1 ? 9999 : rng.int(cal.firstYear, 9999);
        const last = Math.min(9999, y + rng.int(0, 2));
        const r = run(daycalc, ["holidays", "--cal", name, "--format", "json", String(y), String(last)]);
        assert.equal(r.status, 0, r.stderr);
        const expected = JSON.parse(r.stdout).map(({date, name, actual}) => ({date, name, actual}));
        assert.deepEqual(cal.holidays(y, last), expected, `${name} ${y}-${last}`);
      }
      if (cal.firstYear > 1583) {
        const r = run(daycalc, ["holidays", "--cal", name, String(cal.firstYear - 1)]);
        assert.throws(() => cal.holidays(cal.firstYear - 1), (e) => `daycalc: ${e.message}` === r.stderr.split("\n")[0]);
      }
    });

    test("the days of spans: working days, and days off named", () => {
      for (let k = 0; k < 4; ++k) {
        const first = toDayNumber({year: cal.firstYear, month: 1, day: 1});
        const from = k === 0 ? first : rng.int(Math.max(first, toDayNumber("1990-01-01")), toDayNumber("2090-12-31"));
        const to = from + rng.int(0, 200);
        const working = run(daycalc, ["days", "--cal", name, text(from), text(to)]);
        assert.deepEqual(cal.days(text(from), text(to)), working.stdout.split("\n").filter(Boolean));
        const off = run(daycalc, ["days", "--off", "--cal", name, text(from), text(to)]);
        assert.deepEqual(cal.days(text(from), text(to), {off: true}).map((d) => `${d.date} ${d.name}`),
                         off.stdout.split("\n").filter(Boolean));
      }
    });
  });
}

// ---------------------------------------------------------------- working hours
//
// `daycalc hours` beside "daycount/hours" on random instants (epoch
// milliseconds, written to it as UTC time stamps to the second) and
// durations: the calendars with hours of their own, and hours given in a
// zone; each question, single and array.

// An instant as daycalc reads one, and daycalc's answers as the package's.
const stamp = (t) => new Date(t).toISOString().replace(/\.\d{3}Z$/, "Z");
const fromStamp = (text) => Date.parse(text);
function fromDuration(text) {
  const m = /^(-?)(\d+):(\d{2})(?::(\d{2}))?$/.exec(text);
  assert.ok(m, `a duration: ${text}`);
  return (m[1] ? -1 : 1) * ((Number(m[2]) * 60 + Number(m[3])) * 60 + Number(m[4] ?? 0)) * 1000;
}

// The package's fault beside daycalc's: the same message, but for the
// instant given, which daycalc names as it was written and the package as
// the calendar's time stamp.
const sameFault = (fault) => fault.replace(/^(T\d?) '[^']*'/, "$1 '…'");

for (const [name, options, args] of [
  ["nyse", undefined, []],
  ["target", undefined, []],
  ["us", {hours: "09:00-12:00,13:00-17:30", zone: "America/Chicago"}, ["--hours", "09:00-12:00,13:00-17:30", "--zone", "America/Chicago"]],
]) {
  describe(`working hours on ${name}${options ? " with hours given" : ""}`, () => {
    const cal = hours.Calendar.named(name);
    const rng = randomSource(seed + 7 + name.length);
    const first = Date.UTC(cal.firstYear, 0, 1), last = Date.UTC(10000, 0, 1);
    const instant = () => {
      const r = rng.next();
      const s = r < 0.03 ? first / 1000 - rng.int(1, 86400 * 30) : r < 0.06 ? last / 1000 - rng.int(1, 86400 * 10)
        : r < 0.8 ? Date.UTC(2020, 0, 1) / 1000 + rng.int(0, 86400 * 365 * 15) : rng.int(first / 1000, last / 1000 - 1);
      return s * 1000;
    };
    const duration = () => (rng.next() < 0.5 ? rng.int(-12, 12) * 1800 : rng.int(-200 * 3600, 200 * 3600)) * 1000;
    const qs = Array.from({length: 300}, () => ({t: instant(), u: 0, d: duration()})).map((q) => ({...q, u: Math.min(q.t + duration() * 3, last - 1000)}));
    const ts = Float64Array.from(qs, (q) => q.t), us = Float64Array.from(qs, (q) => q.u), ds = Float64Array.from(qs, (q) => q.d);
    const seconds = (d) => `${d / 1000}s`;

    // daycalc's answers, each read with `read`, beside the package's single calls and array form.
    function compare(question, lines, read, single, array, write = (x) => x) {
      const expected = daycalcBatch(["hours", "--cal", name, ...args, question], lines)
        .map((e) => (e.fault === undefined ? {answer: read(e.answer)} : {fault: sameFault(e.fault)}));
      const got = qs.map((q) => {
        try {
          return {answer: single(q)};
        } catch (e) {
          if (!(e instanceof DaycountError)) throw e;
          return {fault: sameFault(e.message)};
        }
      });
      assert.deepEqual(got, expected);
      const firstBad = expected.findIndex((e) => e.fault !== undefined);
      if (firstBad >= 0) assert.throws(() => array(), (e) => e.index === firstBad, `the array faults at ${firstBad}`);
      const fine = qs.map((_, i) => i).filter((i) => expected[i].fault === undefined);
      assert.ok(fine.length > qs.length / 2, "most questions have an answer");
      const pick = (a) => Float64Array.from(fine, (i) => a[i]);
      const out = array(pick);
      assert.deepEqual(fine.map((i, k) => write(out[k])), fine.map((i) => expected[i].answer));
    }
    const all = (a) => a;

    test("add", () => compare("add", qs.map((q) => `${stamp(q.t)} ${seconds(q.d)}`), fromStamp,
                              (q) => cal.addWorkingTime(q.t, q.d, options),
                              (pick = all) => cal.addWorkingTime(pick(ts), pick(ds), options)));
    test("between", () => compare("between", qs.map((q) => `${stamp(q.t)} ${stamp(q.u)}`), fromDuration,
                                  (q) => cal.workingTimeBetween(q.t, q.u, options),
                                  (pick = all) => cal.workingTimeBetween(pick(ts), pick(us), options)));
    test("check", () => compare("check", qs.map((q) => stamp(q.t)), (a) => a === "open",
                                (q) => cal.isOpen(q.t, options), (pick = all) => cal.isOpen(pick(ts), options),
                                (x) => x === 1));
    test("next-open", () => compare("next-open", qs.map((q) => stamp(q.t)), fromStamp,
                                    (q) => cal.nextOpen(q.t, options), (pick = all) => cal.nextOpen(pick(ts), options)));
    test("next-close", () => compare("next-close", qs.map((q) => stamp(q.t)), fromStamp,
                                     (q) => cal.nextClose(q.t, options), (pick = all) => cal.nextClose(pick(ts), options)));
  });
}
