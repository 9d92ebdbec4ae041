// core.js - what the package's two modules share: daycount.js (the day
// count, over daycount_wasm.mjs) and hours.js (the day count with working
// hours, over daycount_hours_wasm.mjs: "daycount/hours").  The faults and
// the dates are plain JavaScript; dayCount(wasm) makes the Calendar over
// one instance of either module, and hours.js extends that Calendar with
// the calls of working hours.  Each module has calendars of its own: the
// two entry points are two instances, each made once.
//
// The page (web/) runs daycount.js with this file as one classic script:
// web/make_page.mjs puts this file in place of its import in daycount.js,
// which relies on the one `export {...}` line at the end of this file.

// ---------------------------------------------------------------- faults

// What every call throws for a fault in what it was given: the library's
// message (daycalc's, without "daycalc: "), and for an array call the place
// of the faulty element in `index`.
class DaycountError extends Error {
  constructor(message, index) {
    super(message);
    this.name = "DaycountError";
    if (index !== undefined) this.index = index;
  }
}


// ---------------------------------------------------------------- dates
//
// A day is a day number: days since 1970-01-01 (numpy's datetime64[D]),
// so 0 is 1970-01-01 and -1 is 1969-12-31.  Dates are read from
// "YYYY-MM-DD" or {year, month, day}, never from a JavaScript Date: a Date is
// an instant, and which day it falls on depends on the time zone it is
// read in.

const FIRST_YEAR = 1583;
const LAST_YEAR = 9999;
const MONTH_NAMES = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
                     "October", "November", "December"];

function isLeap(y) {
  return y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0);
}

function monthLength(y, m) {
  return m === 2 ? (isLeap(y) ? 29 : 28) : [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
}

// The day number of a valid year, month and day (the proleptic Gregorian
// calendar), for the years 1583-9999, where every step stays positive.
function civilToDays(y, m, d) {
  if (m <= 2) y -= 1;
  const era = (y / 400) | 0;
  const yoe = y - era * 400;                                          // [0, 399]
  const doy = (((153 * (m > 2 ? m - 3 : m + 9) + 2) / 5) | 0) + d - 1;  // [0, 365]
  const doe = yoe * 365 + ((yoe / 4) | 0) - ((yoe / 100) | 0) + doy;  // [0, 146096]
  return era * 146097 + doe - 719468;
}

const TWO_DIGITS = Array.from({length: 32}, (_, i) => String(i).padStart(2, "0"));
const DAYS_IN_RANGE = [civilToDays(FIRST_YEAR, 1, 1), civilToDays(LAST_YEAR, 12, 31)];

// "YYYY-MM-DD" of a day number; a day outside 1583-9999 with the year as
// it is (at least four digits, a minus sign before the year 0).
function daysToText(n) {
  if (n < DAYS_IN_RANGE[0] || n > DAYS_IN_RANGE[1]) return farDayText(n);
  const z = n + 719468;
  const era = (z / 146097) | 0;
  const doe = z - era * 146097;                                                                 // [0, 146096]
  const yoe = ((doe - ((doe / 1460) | 0) + ((doe / 36524) | 0) - ((doe / 146096) | 0)) / 365) | 0;  // [0, 399]
  const doy = doe - (365 * yoe + ((yoe / 4) | 0) - ((yoe / 100) | 0));                          // [0, 365]
  const mp = ((5 * doy + 2) / 153) | 0;                                                         // [0, 11]
  const d = doy - (((153 * mp + 2) / 5) | 0) + 1;
  const m = mp < 10 ? mp + 3 : mp - 9;
  const y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return (YEAR_TEXT[y - FIRST_YEAR] ??= String(y)) + "-" + TWO_DIGITS[m] + "-" + TWO_DIGITS[d];
}

const YEAR_TEXT = new Array(LAST_YEAR - FIRST_YEAR + 1);  // each year's text, once written

function farDayText(n) {
  const z = n + 719468;
  const era = Math.floor(z / 146097);
  const doe = z - era * 146097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const d = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const m = mp < 10 ? mp + 3 : mp - 9;
  const y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return (y < 0 ? "-" + String(-y).padStart(4, "0") : String(y).padStart(4, "0")) + "-" + TWO_DIGITS[m] + "-" +
         TWO_DIGITS[d];
}

// The digit at text[i], or 10 and more for any other character.
function digit(text, i) {
  return (text.charCodeAt(i) - 48) >>> 0;
}

// The day number of `date`, named `field` in messages as daycalc names
// its operands (DATE, DATE1, FROM, ...).
function dayOf(date, field) {
  let y, m, d;
  if (typeof date === "string") {
    const y1 = digit(date, 0), y2 = digit(date, 1), y3 = digit(date, 2), y4 = digit(date, 3);
    const m1 = digit(date, 5), m2 = digit(date, 6), d1 = digit(date, 8), d2 = digit(date, 9);
    if (date.length === 10 && date.charCodeAt(4) === 45 && date.charCodeAt(7) === 45 &&
        y1 <= 9 && y2 <= 9 && y3 <= 9 && y4 <= 9 && m1 <= 9 && m2 <= 9 && d1 <= 9 && d2 <= 9) {
      y = y1 * 1000 + y2 * 100 + y3 * 10 + y4;
      m = m1 * 10 + m2;
      d = d1 * 10 + d2;
      if (y >= FIRST_YEAR && m >= 1 && m <= 12 && d >= 1 && (d <= 28 || d <= monthLength(y, m)))
        return civilToDays(y, m, d);
    } else {
      // A year of other than four digits is read to say that it is out of range, as daycalc does.
      const long = /^(\d+)-(\d{2})-(\d{2})$/.exec(date);
      if (long === null) throw new DaycountError(`${field} '${date}': not a date (YYYY-MM-DD)`);
      y = Number(long[1]);
      m = Number(long[2]);
      d = Number(long[3]);
    }
  } else if (date instanceof Date) {
    throw new DaycountError(`${field}: a Date is an instant, whose day depends on the time zone; ` +
                            `pass "YYYY-MM-DD" or {year, month, day}`);
  } else if (date !== null && typeof date === "object" && "year" in date && "month" in date && "day" in date) {
    ({year: y, month: m, day: d} = date);
    if (!Number.isInteger(y) || !Number.isInteger(m) || !Number.isInteger(d))
      throw new DaycountError(`${field} {year: ${y}, month: ${m}, day: ${d}}: not a date (whole numbers)`);
  } else {
    throw new DaycountError(`${field} '${String(date)}': not a date (YYYY-MM-DD or {year, month, day})`);
  }
  const text = typeof date === "string" ? date : `${String(y).padStart(4, "0")}-${TWO_DIGITS[m] ?? m}-${TWO_DIGITS[d] ?? d}`;
  if (y < FIRST_YEAR || y > LAST_YEAR)
    throw new DaycountError(`${field} '${text}': the year is outside ${FIRST_YEAR}-${LAST_YEAR}`);
  if (m < 1 || m > 12) throw new DaycountError(`${field} '${text}': there is no month ${m}`);
  if (d < 1 || d > monthLength(y, m))
    throw new DaycountError(`${field} '${text}': ${MONTH_NAMES[m - 1]} ${y} has ${monthLength(y, m)} days`);
  return civilToDays(y, m, d);
}

function countOf(n, field = "N") {
  if (typeof n !== "number" || !Number.isSafeInteger(n))
    throw new DaycountError(`${field} '${String(n)}': not a whole number of days`);
  return n;
}

function yearOf(year, field) {
  if (!Number.isInteger(year)) throw new DaycountError(`${field} '${String(year)}': not a year`);
  return year;
}

// The day number of a date.
function toDayNumber(date) {
  return dayOf(date, "DATE");
}

// The date of a day number, as "YYYY-MM-DD".
function fromDayNumber(n) {
  if (!Number.isInteger(n)) throw new DaycountError(`day number '${String(n)}': not a whole number`);
  return daysToText(n);
}

// Day numbers of many dates, and back.
function toDayNumbers(dates) {
  return Int32Array.from(dates, (date, i) => {
    try {
      return dayOf(date, "DATE");
    } catch (e) {
      throw new DaycountError(`at index ${i}: ${e.message}`, i);
    }
  });
}

function fromDayNumbers(days) {
  return Array.from(days, daysToText);
}

function int32s(values, field) {
  if (values instanceof Int32Array) return values;
  throw new DaycountError(`${field}: an Int32Array of day numbers, as the first operand is one`);
}

const LANDS = ["any", "after", "before"];  // by the number the module takes

// ---------------------------------------------------------------- calendars

const MAKE = Symbol("make");  // the constructor's key: calendars come from named and fromToml

// The day count over `wasm`, an instance of either module: its Calendar and
// the library's version.  `extend(Calendar, inner)` makes the class the
// calendars are (hours.js: with working hours), `inner` the means of its
// calls on the module (numberOf(calendar): the calendar's number there).
function dayCount(wasm, extend = (Calendar) => Calendar) {
  // The calls of one date, taken off the module once (its properties are many, and slow to look up).
  const {_add, _add_calendar_days, _between, _is_working_day} = wasm;

  // The fault the module kept for its last call, as an error to throw.
  function moduleFault() {
    const index = wasm._fault_index();
    return new DaycountError(wasm._fault_message(), index >= 0 ? index : undefined);
  }

  // ---------------------------------------------------------------- the array calls

  // The operands of an array call copied into the module's memory, then
  // `count(addresses..., out, size)`; its answers copied out as `Out`.
  function arrayCall(inputs, Out, count) {
    const size = inputs[0].length;
    for (const input of inputs)
      if (input.length !== size)
        throw new DaycountError(`the arrays differ in length: ${inputs.map((a) => a.length).join(" and ")}`);
    if (size === 0) return new Out(0);
    // Each operand where its elements align (Float64Arrays first, at the block's start).
    const width = inputs[0].BYTES_PER_ELEMENT;
    const base = wasm._scratch(width * size * inputs.length + Out.BYTES_PER_ELEMENT * size);
    const heap = width === 8 ? wasm.HEAPF64 : wasm.HEAP32;  // after _scratch, which may have grown the memory
    const addresses = inputs.map((input, k) => {
      const at = base + width * size * k;
      heap.set(input, at / width);
      return at;
    });
    const out = base + width * size * inputs.length;
    if (!count(...addresses, out, size)) throw moduleFault();
    return new Out(wasm.HEAP8.buffer.slice(out, out + Out.BYTES_PER_ELEMENT * size));
  }

  const calendars = new Map();  // module number -> calendar
  let numberOf;                 // a calendar's number in the module (Calendar's static block)

  function calendarOf(number) {
    if (number < 0) throw moduleFault();
    let cal = calendars.get(number);
    if (cal === undefined) {
      cal = new Made(MAKE, number);
      calendars.set(number, cal);
    }
    return cal;
  }

  class Calendar {
    #n;
    #info;

    static {
      numberOf = (cal) => cal.#n;
    }

    constructor(key, number) {
      if (key !== MAKE) throw new TypeError("a Calendar comes from Calendar.named or Calendar.fromToml");
      this.#n = number;
    }

    static named(name = "us") {
      if (typeof name !== "string") throw new DaycountError(`calendar '${String(name)}': not a calendar's name`);
      return calendarOf(wasm._named(name));
    }

    static fromToml(text, file = "calendar.toml") {
      if (typeof text !== "string") throw new DaycountError(`${file}: the calendar file's text is no string`);
      return calendarOf(wasm._from_toml(text, String(file)));
    }

    static get names() {
      return wasm._shipped_names();
    }

    #describe() {
      return (this.#info ??= wasm._describe(this.#n));
    }

    get name() { return this.#describe().name; }
    get description() { return this.#describe().description; }
    get origin() { return this.#describe().origin; }
    get firstYear() { return this.#describe().firstYear; }
    get lastYear() { return this.#describe().lastYear; }
    get weekend() { return this.#describe().weekend; }

    add(date, n) {
      if (date instanceof Int32Array) return this.#addArray(date, n, (...a) => wasm._add_array(this.#n, ...a));
      const day = _add(this.#n, dayOf(date, "DATE"), countOf(n));
      if (day !== day) throw moduleFault();
      return daysToText(day);
    }

    addCalendarDays(date, n, land = "any") {
      const to = LANDS.indexOf(land);
      if (to < 0) throw new DaycountError(`land '${String(land)}': not one of any, after, before`);
      if (date instanceof Int32Array)
        return this.#addArray(date, n, (s, c, k, o, size) => wasm._add_calendar_days_array(this.#n, s, c, k, to, o, size));
      const day = _add_calendar_days(this.#n, dayOf(date, "DATE"), countOf(n), to);
      if (day !== day) throw moduleFault();
      return daysToText(day);
    }

    // n as an Int32Array beside the starts, or one count for all of them.
    #addArray(starts, n, count) {
      if (n instanceof Int32Array) return arrayCall([starts, n], Int32Array, (s, c, o, size) => count(s, c, 0, o, size));
      countOf(n);
      return arrayCall([starts], Int32Array, (s, o, size) => count(s, 0, n, o, size));
    }

    between(from, to, {inclusive = false} = {}) {
      if (from instanceof Int32Array)
        return arrayCall([from, int32s(to, "DATE2")], Int32Array,
                         (a, b, o, size) => wasm._between_array(this.#n, a, b, !!inclusive, o, size));
      const n = _between(this.#n, dayOf(from, "DATE1"), dayOf(to, "DATE2"), !!inclusive);
      if (n !== n) throw moduleFault();
      return n;
    }

    isWorkingDay(date) {
      if (date instanceof Int32Array)
        return arrayCall([date], Uint8Array, (d, o, size) => wasm._is_working_day_array(this.#n, d, o, size));
      const working = _is_working_day(this.#n, dayOf(date, "DATE"));
      if (working < 0) throw moduleFault();
      return working === 1;
    }

    holidays(year, lastYear = year) {
      const rows = wasm._holidays(this.#n, yearOf(year, "YEAR"), yearOf(lastYear, "LAST_YEAR"));
      if (rows === null) throw moduleFault();
      return rows.map(([date, name, actual]) => ({
        date: daysToText(date), name, actual: actual === null ? null : daysToText(actual)}));
    }

    days(from, to, {off = false} = {}) {
      const a = dayOf(from, "FROM"), b = dayOf(to, "TO");
      if (off) {
        const rows = wasm._days_off(this.#n, a, b);
        if (rows === null) throw moduleFault();
        return rows.map(([date, name]) => ({date: daysToText(date), name}));
      }
      const days = wasm._working_days(this.#n, a, b);
      if (days === null) throw moduleFault();
      return fromDayNumbers(days);
    }
  }

  const Made = extend(Calendar, {numberOf, arrayCall, moduleFault});
  return {Calendar: Made, version: wasm._version()};
}

export {DaycountError, dayCount, dayOf, daysToText, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers};
