// hours.d.ts - "daycount/hours": the day count of "daycount" with working
// hours beside it, the time a calendar is open between instants.  A module
// of its own (Abseil's time zone code and the zones it carries make it some
// 300 KiB larger than the day count's), loaded only where it is imported.
//
//   import {Calendar} from "daycount/hours";
//   const nyse = Calendar.named("nyse");
//   nyse.addWorkingTime(Date.parse("2027-11-24T15:00-05:00"), 2 * 3600e3);  // 2027-11-26T15:30Z
//   nyse.isOpen(Date.now());
//
// Its Calendar is that of "daycount" (daycount.d.ts) with the calls of
// working hours; its calendars are its own (an instance of its own module),
// not those "daycount" gives.  DaycountError and the day numbers' functions
// are the same as "daycount"'s.

import {Calendar as DayCountCalendar, type DateInput, type DateText} from "./daycount.js";

export {DaycountError, toDayNumber, fromDayNumber, toDayNumbers, fromDayNumbers, version} from "./daycount.js";
export type {DateInput, DateText, DayOff, Land, ListedHoliday} from "./daycount.js";

/**
 * A holiday calendar, as "daycount"'s, with its working hours: its openings
 * on its working days in its time zone (`nyse`: 09:30-16:00 in New York with
 * its early closes; `target`: 07:00-18:00 in Frankfurt's zone), or the hours
 * and zone given ({@link HoursOptions}).  Instants are epoch milliseconds;
 * the array forms take and answer `Float64Array`s of them.
 */
export class Calendar extends DayCountCalendar {
  protected constructor();

  /** The shipped calendar `name` names, with working hours (as "daycount"'s `Calendar.named`). */
  static named(name?: string): Calendar;

  /** The calendar in a calendar file's text, with working hours (as "daycount"'s `Calendar.fromToml`). */
  static fromToml(text: string, file?: string): Calendar;

  /**
   * `duration` (milliseconds) of working time from `t`: the time the
   * calendar is open, its openings on its working days in its zone.  For
   * duration > 0 the earliest instant with that much working time since
   * `t`, so it may be a close (Fri 16:00 + 1 h on 09:00-17:00 is Fri 17:00,
   * not Monday); for duration < 0 the latest before, so it may be an
   * opening; 0 gives `t`.  On `nyse`: 2027-11-24T15:00 New York + 2 h is
   * 2027-11-26T10:30-05:00 (Thanksgiving, then a short Friday).
   */
  addWorkingTime(t: Instant, duration: number, options?: HoursOptions): number;
  /** The same for each instant, by each duration or by one for all. */
  addWorkingTime(t: Float64Array, duration: Float64Array | number, options?: HoursOptions): Float64Array;

  /** The working time (milliseconds) from `from` to `to`; negative when `to` is before `from`. */
  workingTimeBetween(from: Instant, to: Instant, options?: HoursOptions): number;
  workingTimeBetween(from: Float64Array, to: Float64Array, options?: HoursOptions): Float64Array;

  /** Whether the calendar is open at `t` (an opening's end is closed: 17:00 of 09:00-17:00). */
  isOpen(t: Instant, options?: HoursOptions): boolean;
  /** The same for each instant: 1 open, 0 closed. */
  isOpen(t: Float64Array, options?: HoursOptions): Uint8Array;

  /** `t` itself when it is open, else the start of the next opening. */
  nextOpen(t: Instant, options?: HoursOptions): number;
  nextOpen(t: Float64Array, options?: HoursOptions): Float64Array;

  /** The end of the opening `t` is in, else of the next one: the first instant after `t` that is closed. */
  nextClose(t: Instant, options?: HoursOptions): number;
  nextClose(t: Float64Array, options?: HoursOptions): Float64Array;

  /** Each day's openings from `from` to `to`, both included. */
  schedule(from: DateInput, to: DateInput, options?: HoursOptions): DayHours[];

  /** The zone the working hours count in ("America/New_York"). */
  hoursZone(options?: HoursOptions): string;
}

/**
 * An instant: epoch milliseconds (`Date.now()`, `date.getTime()`) or a
 * `Date`.  The library counts whole seconds: an instant counts from the
 * start of its second, so every answer is a whole second.
 */
export type Instant = number | Date;

/**
 * The hours to count with instead of the calendar's own.  Without them a
 * calendar counts its own hours (`nyse`: 09:30-16:00 in New York, its
 * early closes; `target`: 07:00-18:00 in Frankfurt's zone); a calendar
 * without hours throws unless `hours` are given.
 */
export interface HoursOptions {
  /** The openings of every working day ("09:00-17:00", "09:00-12:00,13:00-17:00"); they replace its short days too. */
  hours?: string;
  /**
   * The zone (an IANA name) for a calendar that has none of its own: one of
   * `zones` or "UTC".  A calendar with its own zone takes no other (the same
   * named again is fine).  Default: the host's zone (`Intl`'s).
   */
  zone?: string;
}

/** A day's openings (`schedule`). */
export interface DayHours {
  date: DateText;
  /** A working day: a day off has no openings. */
  working: boolean;
  /** A working day with a short day's openings (an early close). */
  shortDay: boolean;
  /** Its openings in order, each [begin, end) in epoch milliseconds. */
  openings: { begin: number; end: number }[];
}

/**
 * The time zones the module carries, by name in order: those of the shipped
 * calendars and the common ones of each region (besides "UTC").  Any other
 * zone throws "unknown time zone".
 */
export const zones: string[];
