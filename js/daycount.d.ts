// daycount.d.ts - the package `daycount`: working days added, counted and
// listed over the years 1583-9999, with the holiday calendars of the
// daycount programs, in WebAssembly.
//
//   import {Calendar} from "daycount";
//   const us = Calendar.named("us");
//   us.add("2027-12-23", 10);                          // "2028-01-10"
//   us.between("2027-01-01", "2027-12-31");            // 249
//   us.isWorkingDay("2027-07-05");                     // false: July 4th observed on Monday

/**
 * A day: `"YYYY-MM-DD"` or `{year, month, day}` (month 1-12), of the years
 * 1583-9999.  Never a JavaScript `Date`: a `Date` is an instant, and the day
 * it falls on depends on the time zone it is read in (a local midnight is
 * the day before in UTC west of Greenwich), so passing one throws.
 */
export type DateInput = string | { year: number; month: number; day: number };

/** A date as the calls answer it: `"YYYY-MM-DD"`. */
export type DateText = string;

/** Where a count of calendar days that ends on a day off lands. */
export type Land =
  /** Where it ends, day off or not. */
  | "any"
  /** The first working day on or after the day it ends on. */
  | "after"
  /** The last working day on or before it. */
  | "before";

/** A holiday of a listing, on the day it is observed. */
export interface ListedHoliday {
  /** The day it is observed. */
  date: DateText;
  /** Its name, as the calendar gives it. */
  name: string;
  /** The day its rule gives when it is observed on another (a Saturday's holiday observed on Friday), else null. */
  actual: DateText | null;
}

/** A day off of a span, as `daycalc days --off` lists it. */
export interface DayOff {
  date: DateText;
  /** The names of the holidays observed on it, joined by "; " when several are; else "weekend". */
  name: string;
}

/**
 * What every call throws for a fault in what it was given: a date outside
 * the calendar's years, a count whose result leaves them, a malformed date,
 * an unknown calendar, a calendar file that does not load.  The message is
 * the one `daycalc` prints for the same fault, without its "daycalc: ".
 */
export class DaycountError extends Error {
  readonly name: "DaycountError";
  /** For an array call, the place of the faulty element (the message starts "at index I: "); else absent. */
  readonly index?: number;
}

/**
 * A calendar of working days: its weekend days, the years it is in force,
 * and its holidays, each observed on one day.  A working day is a day of
 * those years that is no weekend day and on which no holiday is observed.
 * Every count refuses a date outside the calendar's years, given or as its
 * result: it never wraps or clamps.
 *
 * Calendars are made by `Calendar.named` and `Calendar.fromToml` and live as
 * long as the program: nothing needs freeing.  The same name (or the same
 * file name and text) gives the same object.
 *
 * Each count also takes arrays, for speed: an `Int32Array` of day numbers
 * (days since 1970-01-01, as numpy's datetime64[D]; `toDayNumbers` makes
 * one) in place of the date answers an array of the same length, element
 * by element.  A fault throws at the first faulty element, with its place
 * in `DaycountError.index`.
 */
export class Calendar {
  /** Calendars come from `named` and `fromToml` (protected: "daycount/hours" extends this class). */
  protected constructor();

  /**
   * The calendar shipped with the package that `name` names, in any letter
   * case: `us` (the default: US federal holidays as federal offices observe
   * them, from 1971), `nyse`, `uk`, `target`, and the calculators' `fed`,
   * `ca` and `none` (from 1583).  Throws DaycountError for any other name,
   * listing the shipped ones.
   */
  static named(name?: string): Calendar;

  /**
   * The calendar in `text`, a calendar file's content (the format of
   * `man 5 daycalc-calendar`), with `file` (default "calendar.toml") as the
   * name its messages give: a file that does not load throws DaycountError
   * "FILE:LINE: reason".  Its `extends` may name a shipped calendar alone.
   */
  static fromToml(text: string, file?: string): Calendar;

  /** The names `named` takes, as `daycalc calendars` lists them. */
  static readonly names: string[];

  /** "us", or the name a calendar file gives. */
  readonly name: string;
  /** One line saying what it is. */
  readonly description: string;
  /** "built in", or the file it was read from. */
  readonly origin: string;
  /** The first year it is in force: no day before counts. */
  readonly firstYear: number;
  /** The last year it is in force. */
  readonly lastYear: number;
  /** Its weekend as numpy's weekmask: seven digits from Monday, 1 a working day ("1111100"). */
  readonly weekend: string;

  /**
   * `n` working days from `date`: for n > 0 the n-th working day after it,
   * for n < 0 the -n-th before it; `date` itself is never counted, so it
   * need not be a working day, and n = 0 gives it unchanged.
   * `add("2027-12-23", 1)` is "2027-12-27" on `us` (Christmas observed on the 24th).
   */
  add(date: DateInput, n: number): DateText;
  /** The same for each start (day numbers), by each count or by one count for all; answers day numbers. */
  add(dates: Int32Array, n: Int32Array | number): Int32Array;

  /**
   * `n` calendar days from `date`, then, for a day off, the working day
   * that `land` asks for (default "any": where it ends).
   */
  addCalendarDays(date: DateInput, n: number, land?: Land): DateText;
  addCalendarDays(dates: Int32Array, n: Int32Array | number, land?: Land): Int32Array;

  /**
   * The working days after `from` up to and including `to` (`daycalc
   * between`), so that `add(from, between(from, to))` is `to` whenever `to`
   * works; with `{inclusive: true}` both ends count (a spreadsheet's
   * NETWORKDAYS).  Negative when `to` is before `from`.
   * `between("2027-01-01", "2027-12-31")` is 249 on `us`.
   */
  between(from: DateInput, to: DateInput, options?: { inclusive?: boolean }): number;
  between(from: Int32Array, to: Int32Array, options?: { inclusive?: boolean }): Int32Array;

  /** Whether `date` is a working day. */
  isWorkingDay(date: DateInput): boolean;
  /** The same for each day number: 1 for a working day, 0 for a day off. */
  isWorkingDay(dates: Int32Array): Uint8Array;

  /**
   * The holidays observed in the years `year` .. `lastYear` (default
   * `year`), by day (the `hlist` listing): a holiday of a rule of the year
   * before or after that is observed in those years is among them.
   */
  holidays(year: number, lastYear?: number): ListedHoliday[];

  /**
   * The working days from `from` to `to`, both included, in order
   * (`daycalc days`); with `{off: true}` the days off instead, each named.
   */
  days(from: DateInput, to: DateInput, options?: { off?: false }): DateText[];
  days(from: DateInput, to: DateInput, options: { off: true }): DayOff[];
  days(from: DateInput, to: DateInput, options: { off: boolean }): DateText[] | DayOff[];

  // Working hours, on epoch milliseconds, are the calls of the Calendar of
  // "daycount/hours" (hours.d.ts): this class with them.
}

/** The day number of a date: days since 1970-01-01 (negative before). */
export function toDayNumber(date: DateInput): number;
/** The date of a day number, "YYYY-MM-DD". */
export function fromDayNumber(dayNumber: number): DateText;
/** The day numbers of many dates, for the array forms; a fault names its element. */
export function toDayNumbers(dates: Iterable<DateInput>): Int32Array;
/** The dates of many day numbers. */
export function fromDayNumbers(dayNumbers: ArrayLike<number>): DateText[];

/** The version of the library inside, "MAJOR.MINOR.PATCH" (the package's). */
export const version: string;
