// spans.h - a span of days FROM..TO, both ends counted: the working days of
// each month, ISO week or year in it (`between --per`), and its days listed
// (`days`): the working days, the days off with what makes them so, or the
// first or last working day of each period.
//
// A period is cut to the span: the first and the last may be partial.  The
// listings are built a piece at a time (spans_chunk_last gives the pieces,
// each of whole periods), so that a listing of the 3 million days of
// 1583-9999 streams out without being held whole.  The days are the
// library's: the working days of each month of a piece as bits
// (internal::month_days), counted and listed here, and the days off with
// what makes them so (Calendar::days_off).
//
// Owns no state.  The builders append to a string; the run_ functions read
// FROM and TO, write to the program's output (output.h) and answer the exit
// status: 0, or 2 for an operand that cannot be answered or a failed write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "holiday_format.h"
#include "queries.h"

namespace daycount::daycalc {

enum class Period : std::uint8_t { MONTH, WEEK, YEAR };

// The period `word` names: "month", "week" or "year"; false for another.
bool period_by_name(std::string_view word, Period& out);

// The first and the last day of the period that holds `day`: a month, an
// ISO 8601 week (Monday to Sunday), a year.
Days period_first_day(Period period, Days day);
Days period_last_day(Period period, Days day);

// The label of the period that holds `day`: "2027-02", "2027-W07" (the
// ISO week-year and week, which for the days of a week around January 1
// may be the year before or after), "2027".
void append_period_label(std::string& out, Period period, Days day);

// What `days` lists.
enum class DayPick : std::uint8_t {
    WORKING,  // every working day
    OFF,      // every day off, with `weekend` or its holidays' names
    FIRST,    // the first working day of each period
    LAST,     // the last working day of each period
};

struct DayList {
    DayPick pick = DayPick::WORKING;
    Period per = Period::MONTH;                  // FIRST, LAST: the periods
    HolidayFormat format = HolidayFormat::TEXT;  // TEXT, CSV or JSON
};

// A listing being built: whether an item was written (the JSON array's
// separators), and the days of the piece at hand, a month at a time.
struct SpanListing {
    bool any = false;
    std::vector<internal::MonthDays> months;
};

// The last day of the piece of a listing that starts at `first`, for a
// span ending at `last`: some sixteen years of whole periods of `period`.
Days spans_chunk_last(Period period, Days first, Days last);

// `between --per`: the CSV header or the JSON array's opening; a line for
// each period of first..last, a piece of whole periods inside the
// calendar: "2027-02 19", in CSV "period,from,to,working_days" rows with
// the part of the period inside the span, in JSON one object a line; the
// end (the JSON array's closing).
void per_period_begin(HolidayFormat format, std::string& out);
void per_period_lines(const Calendar& cal, Days first, Days last, Period period, HolidayFormat format,
                      SpanListing& listing, std::string& out);
void span_listing_end(HolidayFormat format, const SpanListing& listing, std::string& out);

// `days`: the CSV header or the JSON array's opening; the days of
// first..last that `list` picks, a piece of whole periods inside the
// calendar, "2027-01-04" a line (--off: "2027-01-01 New Year's Day",
// "2027-01-02 weekend"; in CSV and JSON with the weekday, the period of a
// first or last working day, and what makes a day off); the end as above.
void days_begin(const DayList& list, std::string& out);
void days_lines(const Calendar& cal, Days first, Days last, const DayList& list, SpanListing& listing,
                std::string& out);

// `between --per PERIOD FROM TO`: FROM on or before TO.
int run_per_period(const Query& q, std::string_view from, std::string_view to, Period period, HolidayFormat format);

// `days FROM TO`.
int run_days(const Query& q, std::string_view from, std::string_view to, const DayList& list);

}  // namespace daycount::daycalc
