// hours.js - the package's "daycount/hours": the day count of daycount.js
// with working hours beside it, the time a calendar is open between
// instants (daycount_hours_wasm.mjs, made by the wasm build from
// bindings.cpp with its working hours; hours.d.ts is its manual).  Its
// Calendar has every call of daycount.js's and those of working hours.
//
//   import {Calendar} from "daycount/hours";
//   const nyse = Calendar.named("nyse");
//   nyse.addWorkingTime(Date.parse("2027-11-24T15:00-05:00"), 2 * 3600e3);  // 2027-11-26T15:30Z
//
// A module of its own, loaded only by what imports this: it carries
// Abseil's time zone code and the zones, which the day count has no need
// of (js/README.md, "Working hours").
import DaycountHoursWasm from "./daycount_hours_wasm.mjs";
import {DaycountError, dayCount, dayOf, daysToText, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers}
  from "./core.js";

const wasm = await DaycountHoursWasm();

function float64s(values, field) {
  if (values instanceof Float64Array) return values;
  throw new DaycountError(`${field}: a Float64Array of epoch milliseconds, as the first operand is one`);
}

// ---------------------------------------------------------------- instants
//
// An instant is epoch milliseconds (Date.now(), date.getTime()) or a Date;
// the library counts whole seconds, so an instant counts from the start of
// its second (floor) and a duration loses its fraction toward zero, as the
// library takes finer times.  Beyond MAX_MS no calendar has years.

const MAX_MS = 9e15;

function instantSeconds(t, field) {
  const ms = t instanceof Date ? t.getTime() : t;
  if (typeof ms !== "number" || !(ms >= -MAX_MS && ms <= MAX_MS))
    throw new DaycountError(`${field} '${t instanceof Date ? "Invalid Date" : String(t)}': ` +
                            "not an instant (epoch milliseconds or a Date)");
  return Math.floor(ms / 1000);
}

function durationSeconds(d) {
  if (typeof d !== "number" || !(d >= -MAX_MS && d <= MAX_MS))
    throw new DaycountError(`DURATION '${String(d)}': not a duration (milliseconds)`);
  return Math.trunc(d / 1000);
}

// ---------------------------------------------------------------- calendars

// The day count's Calendar with the calls of working hours.
const {Calendar, version} = dayCount(wasm, (DayCountCalendar, {numberOf, arrayCall, moduleFault}) =>
  class Calendar extends DayCountCalendar {
    // On epoch milliseconds (js/README.md, "Working hours"): each call takes
    // {hours, zone} for openings and a zone instead of the calendar's own.

    #hours(options, field = "options") {
      let openings = "", zone = "";
      if (options !== undefined) {
        if (options === null || typeof options !== "object")
          throw new DaycountError(`${field} '${String(options)}': not {hours, zone}`);
        ({hours: openings = "", zone = ""} = options);
        if (typeof openings !== "string") throw new DaycountError(`hours '${String(openings)}': not openings (09:00-17:00)`);
        if (typeof zone !== "string") throw new DaycountError(`zone '${String(zone)}': not a zone's name`);
      }
      const key = openings + "\n" + zone;
      let h = this.#workingHours.get(key);
      if (h === undefined) {
        h = wasm._hours_of(numberOf(this), openings, zone);
        if (h < 0) throw moduleFault();
        this.#workingHours.set(key, h);
      }
      return h;
    }
    #workingHours = new Map();  // "openings\nzone" -> the module's number

    addWorkingTime(t, duration, options) {
      const h = this.#hours(options);
      if (t instanceof Float64Array) {
        if (duration instanceof Float64Array)
          return arrayCall([t, duration], Float64Array,
                           (a, d, o, size) => wasm._add_working_time_array(h, a, d, 0, o, size));
        const d = durationSeconds(duration);
        return arrayCall([t], Float64Array, (a, o, size) => wasm._add_working_time_array(h, a, 0, d, o, size));
      }
      const at = wasm._add_working_time(h, instantSeconds(t, "T"), durationSeconds(duration));
      if (at !== at) throw moduleFault();
      return at * 1000;
    }

    workingTimeBetween(from, to, options) {
      const h = this.#hours(options);
      if (from instanceof Float64Array)
        return arrayCall([from, float64s(to, "T2")], Float64Array,
                         (a, b, o, size) => wasm._working_time_between_array(h, a, b, o, size));
      const s = wasm._working_time_between(h, instantSeconds(from, "T1"), instantSeconds(to, "T2"));
      if (s !== s) throw moduleFault();
      return s * 1000;
    }

    isOpen(t, options) {
      const h = this.#hours(options);
      if (t instanceof Float64Array) return arrayCall([t], Uint8Array, (a, o, size) => wasm._is_open_array(h, a, o, size));
      const open = wasm._is_open(h, instantSeconds(t, "T"));
      if (open < 0) throw moduleFault();
      return open === 1;
    }

    nextOpen(t, options) {
      const h = this.#hours(options);
      if (t instanceof Float64Array)
        return arrayCall([t], Float64Array, (a, o, size) => wasm._next_open_array(h, a, o, size));
      const at = wasm._next_open(h, instantSeconds(t, "T"));
      if (at !== at) throw moduleFault();
      return at * 1000;
    }

    nextClose(t, options) {
      const h = this.#hours(options);
      if (t instanceof Float64Array)
        return arrayCall([t], Float64Array, (a, o, size) => wasm._next_close_array(h, a, o, size));
      const at = wasm._next_close(h, instantSeconds(t, "T"));
      if (at !== at) throw moduleFault();
      return at * 1000;
    }

    // Each day's openings from `from` to `to`, both included.
    schedule(from, to, options) {
      const h = this.#hours(options);
      const rows = wasm._hours_schedule(h, dayOf(from, "FROM"), dayOf(to, "TO"));
      if (rows === null) throw moduleFault();
      return rows.map(([date, working, shortDay, ends]) => {
        const openings = [];
        for (let i = 0; i < ends.length; i += 2) openings.push({begin: ends[i] * 1000, end: ends[i + 1] * 1000});
        return {date: daysToText(date), working, shortDay, openings};
      });
    }

    // The zone the working hours count in ("America/New_York").
    hoursZone(options) {
      return wasm._hours_zone(this.#hours(options));
    }
  });

// The time zones the module carries (js/zones.txt), besides UTC; the local
// zone, for a calendar without one of its own when none is given, is the
// host's (Intl's), as daycalc takes the system's.
const zones = wasm._zones();
const hostZone = globalThis.Intl?.DateTimeFormat?.().resolvedOptions().timeZone;
if (typeof hostZone === "string" && hostZone !== "") wasm._set_local_zone(hostZone);

export {Calendar, DaycountError, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers, version, zones};
