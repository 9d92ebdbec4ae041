// spans.cpp - the periods of a span of days, and its days, listed.
#include "spans.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "dates.h"
#include "lines.h"
#include "output.h"
#include "year_count.h"

namespace daycount::daycalc {

using namespace calendars;

using workdays::detail::joined_names;

namespace {

// Bytes of output gathered before they are written.
constexpr std::size_t SPAN_BLOCK = 1 << 18;

bool weekend_day(const CalendarRules& cal, int weekday) { return (cal.weekend >> weekday) & 1; }

// The holidays of first..last, into listing.holidays (cleared first).
void holidays_of(WorkdayIndex& index, Days first, Days last, SpanListing& listing) {
    listing.holidays.clear();
    const int last_year = civil_from_days(last).year;
    for (int year = civil_from_days(first).year; year <= last_year; ++year) {
        workday_year_holidays(index, year, listing.year);
        auto from = listing.year.begin(), to = listing.year.end();  // ordered by day: cut to first..last
        while (from != to && from->day < first) ++from;
        while (to != from && (to - 1)->day > last) --to;
        listing.holidays.insert(listing.holidays.end(), from, to);
    }
}

void append_number(std::string& out, std::int64_t n) {
    char digits[24];
    out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

// "00" to "99", two characters each.
constexpr char TWO_DIGITS[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Writes `value` [0:99] as two digits at `to`.
void two_digits(char* to, int value) { std::memcpy(to, TWO_DIGITS + 2 * value, 2); }

// How many days of a calendar's week are no weekend day, and of the r
// days [0:6] from weekday w: the weekdays of a span by arithmetic.
struct WeekdayCounts {
    int per_week = 0;
    std::int8_t from[7][7] = {};  // from[w][r]

    explicit WeekdayCounts(WeekdayMask weekend) {
        for (int w = 0; w < 7; ++w) {
            per_week += !((weekend >> w) & 1);
            for (int r = 1; r < 7; ++r) from[w][r] = static_cast<std::int8_t>(from[w][r - 1] + !((weekend >> ((w + r - 1) % 7)) & 1));
        }
    }

    // The days of first..last (first <= last) that are no weekend day.
    std::int64_t between(Days first, Days last) const {
        const std::int64_t days = std::int64_t{last} - first + 1;
        return days / 7 * per_week + from[weekday_of_day(first)][days % 7];
    }
};

// The Monday that begins week 1 of ISO year `year`: that of the week of January 4.
Days week_one_monday(int year) {
    const Days january_4 = days_from_civil(year, 1, 4);
    return january_4 - (weekday_of_day(january_4) + 6) % 7;
}

// The periods of a span one after the other: the part of each inside the
// span and its label, kept up to date without a date conversion a period.
struct PeriodWalk {
    Period period;
    Days span_last;
    Days start = 0, end = 0;  // of the period at hand, inside the span
    int year = 0;             // MONTH, YEAR: of `start`; WEEK: the ISO week-year
    int month = 0;            // MONTH [1:12]
    int day = 0;              // MONTH: of `start` [1:31]
    int week = 0;             // WEEK [1:53]
    Days next_week_one = 0;   // WEEK: the Monday of week 1 of year + 1

    PeriodWalk(Period p, Days first, Days last) : period(p), span_last(last), start(first) {
        const CivilDate c = civil_from_days(first);
        year = c.year;
        month = c.month;
        day = c.day;
        switch (period) {
            case Period::MONTH: end = first + days_in_month(year, month) - c.day; break;
            case Period::YEAR: end = days_from_civil(year, 12, 31); break;
            case Period::WEEK: {
                const Days monday = period_first_day(Period::WEEK, first);
                year = civil_from_days(monday + 3).year;  // of its Thursday
                week = (monday - week_one_monday(year)) / 7 + 1;
                next_week_one = week_one_monday(year + 1);
                end = monday + 6;
                break;
            }
        }
        end = std::min(end, last);
    }

    // On to the next period; false past the span.
    bool next() {
        start = end + 1;
        if (start > span_last) return false;
        switch (period) {
            case Period::MONTH:
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
                day = 1;
                end = start + days_in_month(year, month) - 1;
                break;
            case Period::YEAR:
                ++year;
                end = start + (gregorian_leap(year) ? 365 : 364);
                break;
            case Period::WEEK:
                if (start == next_week_one) {
                    ++year;
                    week = 1;
                    next_week_one = week_one_monday(year + 1);
                } else {
                    ++week;
                }
                end = start + 6;
                break;
        }
        end = std::min(end, span_last);
        return true;
    }

    // "2027-02", "2027-W07", "2027", written at `text` (room for 8).
    std::string_view label(char* text) const {
        two_digits(text, year / 100);  // [1582:9999]
        two_digits(text + 2, year % 100);
        std::size_t size = 4;
        if (period == Period::MONTH) {
            text[4] = '-';
            two_digits(text + 5, month);
            size = 7;
        } else if (period == Period::WEEK) {
            text[4] = '-';
            text[5] = 'W';
            two_digits(text + 6, week);
            size = 8;
        }
        return {text, size};
    }
    void label(std::string& out) const {
        char text[8];
        out += label(text);
    }
};

// The start of a JSON array's item: the array's line break, or the one
// between two items.
void json_item(SpanListing& listing, std::string& out) {
    out += listing.any ? ",\n  {" : "\n  {";
    listing.any = true;
}

void append_date(std::string& out, Days d) {
    char text[DATE_TEXT_SIZE];
    format_date(d, text);
    out.append(text, DATE_TEXT_SIZE);
}

void per_period_line(const PeriodWalk& walk, std::int64_t count, HolidayFormat format, SpanListing& listing,
                     std::string& out) {
    switch (format) {
        case HolidayFormat::CSV:
            walk.label(out);
            out += ',';
            append_date(out, walk.start);
            out += ',';
            append_date(out, walk.end);
            out += ',';
            append_number(out, count);
            out += "\r\n";
            break;
        case HolidayFormat::JSON:
            json_item(listing, out);
            out += "\"period\":\"";
            walk.label(out);
            out += "\",\"from\":\"";
            append_date(out, walk.start);
            out += "\",\"to\":\"";
            append_date(out, walk.end);
            out += "\",\"working_days\":";
            append_number(out, count);
            out += '}';
            break;
        default: {
            // "2027-02 19\n" made whole, then added at once.
            char line[32];
            std::string_view label = walk.label(line);
            char* at = line + label.size();
            *at++ = ' ';
            at = std::to_chars(at, line + sizeof line - 1, count).ptr;
            *at++ = '\n';
            out.append(line, static_cast<std::size_t>(at - line));
            break;
        }
    }
}

// One day of a `days` listing: its date as text, its weekday, the label
// of its period (FIRST, LAST) and for a day off what makes it one.  The
// parts of fixed length are put together first and added at once.
void day_line(const DayList& list, const char* date, int weekday, std::string_view period, std::string_view off,
              SpanListing& listing, std::string& out) {
    char line[64];
    char* at = line;
    const auto put = [&](std::string_view part) {
        std::memcpy(at, part.data(), part.size());
        at += part.size();
    };
    const auto flush = [&] {
        out.append(line, static_cast<std::size_t>(at - line));
        at = line;
    };
    switch (list.format) {
        case HolidayFormat::CSV:
            put({date, DATE_TEXT_SIZE});
            put(",");
            put(weekday_name(weekday));
            if (!period.empty()) {
                put(",");
                put(period);
            } else if (list.pick == DayPick::OFF) {
                put(",");
                flush();
                csv_append_text(out, off);
            }
            put("\r\n");
            break;
        case HolidayFormat::JSON:
            json_item(listing, out);
            put("\"date\":\"");
            put({date, DATE_TEXT_SIZE});
            put("\",\"weekday\":\"");
            put(weekday_name(weekday));
            put("\"");
            if (!period.empty()) {
                put(",\"period\":\"");
                put(period);
                put("\"");
            } else if (list.pick == DayPick::OFF) {
                put(",\"off\":");
                flush();
                json_append_string(out, off);
            }
            put("}");
            break;
        default:
            put({date, DATE_TEXT_SIZE});
            if (list.pick == DayPick::OFF) {
                put(" ");
                flush();
                out += off;
            }
            put("\n");
            break;
    }
    flush();
}

// The days of a month's part in a piece of a listing, as bits from its
// first day: all of them, the working ones, those with a holiday.
struct MonthDays {
    std::uint64_t all = 0, working = 0, holiday = 0;
};

// Which days of a run from a day of each weekday are no weekend day:
// for_weekday[w], bit i set when the day i days after one of weekday w is none.
struct WorkingRuns {
    std::uint64_t for_weekday[7] = {};

    explicit WorkingRuns(WeekdayMask weekend) {
        for (int w = 0; w < 7; ++w)
            for (int i = 0; i < 63; ++i)
                if (!((weekend >> ((w + i) % 7)) & 1)) for_weekday[w] |= std::uint64_t{1} << i;
    }

    // The days of m.start..m.end (at most 63 of them); the holidays from
    // holidays[h] on, which it passes.
    MonthDays month(const PeriodWalk& m, const std::vector<RuleHoliday>& holidays, std::size_t& h) const {
        MonthDays days;
        days.all = (std::uint64_t{2} << (m.end - m.start)) - 1;
        for (; h < holidays.size() && holidays[h].day <= m.end; ++h)
            days.holiday |= std::uint64_t{1} << (holidays[h].day - m.start);
        days.working = for_weekday[weekday_of_day(m.start)] & days.all & ~days.holiday;
        return days;
    }
};

// "YYYY-MM-" of a month, at `to`.
void month_prefix(char* to, const PeriodWalk& m) {
    two_digits(to, m.year / 100);  // [1583:9999]
    two_digits(to + 2, m.year % 100);
    to[4] = '-';
    two_digits(to + 5, m.month);
    to[7] = '-';
}

// The working days of first..last, `holidays` theirs, as "YYYY-MM-DD" lines:
// the most lines a listing has, written a month at a time straight into
// room made for a line a day.
void working_days_text(const CalendarRules& cal, Days first, Days last, const std::vector<RuleHoliday>& holidays,
                       std::string& out) {
    constexpr std::size_t LINE = DATE_TEXT_SIZE + 1;
    const WorkingRuns runs(cal.weekend);
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(last - first + 1) * LINE);
    char* at = out.data() + start;
    std::size_t h = 0;
    PeriodWalk month(Period::MONTH, first, last);
    do {
        char prefix[8];
        month_prefix(prefix, month);
        for (std::uint64_t bits = runs.month(month, holidays, h).working; bits != 0; bits &= bits - 1) {
            std::memcpy(at, prefix, 8);
            two_digits(at + 8, month.day + std::countr_zero(bits));
            at[DATE_TEXT_SIZE] = '\n';
            at += LINE;
        }
    } while (month.next());
    out.resize(static_cast<std::size_t>(at - out.data()));
}

// The working days, or the days off, of first..last in any format.
void listed_days(const CalendarRules& cal, Days first, Days last, const DayList& list, SpanListing& listing,
                 std::string& out) {
    const WorkingRuns runs(cal.weekend);
    const std::vector<RuleHoliday>& holidays = listing.holidays;
    std::size_t h = 0;
    PeriodWalk month(Period::MONTH, first, last);
    do {
        std::size_t named = h;  // the holidays of the month, as its days off are named
        const MonthDays days = runs.month(month, holidays, h);
        char date[DATE_TEXT_SIZE];
        month_prefix(date, month);
        const int first_weekday = weekday_of_day(month.start);
        const std::uint64_t listed = list.pick == DayPick::WORKING ? days.working : days.all & ~days.working;
        for (std::uint64_t bits = listed; bits != 0; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            two_digits(date + 8, month.day + i);
            const int weekday = (first_weekday + i) % 7;
            if (list.pick == DayPick::WORKING || !((days.holiday >> i) & 1)) {
                day_line(list, date, weekday, "", weekend_name(cal, month.start + i), listing, out);
                continue;
            }
            const Days d = month.start + i;
            while (holidays[named].day < d) ++named;
            std::size_t end = named;
            while (end < holidays.size() && holidays[end].day == d) ++end;
            day_line(list, date, weekday, "", joined_names(cal, holidays.data() + named, holidays.data() + end),
                     listing, out);
            named = end;
        }
    } while (month.next());
}

// Whether day d holds a holiday of `holidays` (ordered by day).
bool has_holiday(const std::vector<RuleHoliday>& holidays, Days d) {
    const auto at = std::lower_bound(holidays.begin(), holidays.end(), d,
                                     [](const RuleHoliday& h, Days day) { return h.day < day; });
    return at != holidays.end() && at->day == d;
}

// The first or the last working day of each period of first..last: looked
// for from the period's first day on, or from its last day back.
void period_days(const CalendarRules& cal, Days first, Days last, const DayList& list, SpanListing& listing,
                 std::string& out) {
    const bool forward = list.pick == DayPick::FIRST;
    PeriodWalk period(list.per, first, last);
    do {
        for (Days d = forward ? period.start : period.end; d >= period.start && d <= period.end; d += forward ? 1 : -1) {
            const int weekday = weekday_of_day(d);
            if (weekend_day(cal, weekday) || has_holiday(listing.holidays, d)) continue;
            char date[DATE_TEXT_SIZE], label[8];
            format_date(d, date);
            day_line(list, date, weekday, period.label(label), "", listing, out);
            break;
        }
    } while (period.next());
}

// The two days FROM and TO of a span, inside the calendar, FROM first;
// false with the message said.
bool span_days(const Query& q, const char* names[2], std::string_view from_text, std::string_view to_text,
               Days& from, Days& to) {
    std::string error;
    if (!read_day(q, names[0], from_text, from, error) || !read_day(q, names[1], to_text, to, error)) {
        say_error(error);
        return false;
    }
    if (to < from) {
        say_error(field_error(names[1], to_text, std::string("before ") + names[0] + " " + date_text(from)));
        return false;
    }
    return true;
}

// Builds a listing of from..to piece by piece with `lines`, writing out
// each block as it fills; the exit status.
template <typename Lines>
int stream_span(Period period, Days from, Days to, HolidayFormat format, SpanListing& listing, Lines lines) {
    out_widen_pipe();
    std::string& out = out_state.buffer;
    for (Days first = from; first <= to;) {
        const Days last = spans_chunk_last(period, first, to);
        lines(first, last, out);
        if (out.size() >= SPAN_BLOCK && !out_flush()) break;
        first = last + 1;
    }
    span_listing_end(format, listing, out);
    return out_finish(0);
}

}  // namespace

bool period_by_name(std::string_view word, Period& out) {
    if (word == "month") out = Period::MONTH;
    else if (word == "week") out = Period::WEEK;
    else if (word == "year") out = Period::YEAR;
    else return false;
    return true;
}

Days period_first_day(Period period, Days day) {
    switch (period) {
        case Period::MONTH: return day - (civil_from_days(day).day - 1);
        case Period::WEEK: return day - (weekday_of_day(day) + 6) % 7;
        case Period::YEAR: return days_from_civil(civil_from_days(day).year, 1, 1);
    }
    return day;
}

Days period_last_day(Period period, Days day) {
    switch (period) {
        case Period::MONTH: {
            const CivilDate c = civil_from_days(day);
            return day - c.day + days_in_month(c.year, c.month);
        }
        case Period::WEEK: return period_first_day(Period::WEEK, day) + 6;
        case Period::YEAR: return days_from_civil(civil_from_days(day).year, 12, 31);
    }
    return day;
}

void append_period_label(std::string& out, Period period, Days day) { PeriodWalk(period, day, day).label(out); }

Days spans_chunk_last(Period period, Days first, Days last) {
    // The holidays of a piece are those of its years and the two around
    // them: pieces of many years evaluate each year's rules about once.
    constexpr Days PIECE_DAYS = 16 * 365;
    const Days near = std::min<Days>(first + PIECE_DAYS, CIVIL_LAST_DAY);
    const Days end = period == Period::WEEK ? period_last_day(Period::WEEK, near) : period_last_day(Period::YEAR, near);
    return std::min(end, last);
}

void per_period_begin(HolidayFormat format, std::string& out) {
    if (format == HolidayFormat::CSV) out += "period,from,to,working_days\r\n";
    if (format == HolidayFormat::JSON) out += '[';
}

void span_listing_end(HolidayFormat format, const SpanListing& listing, std::string& out) {
    if (format == HolidayFormat::JSON) out += listing.any ? "\n]\n" : "]\n";
}

void per_period_lines(WorkdayIndex& index, Days first, Days last, Period period, HolidayFormat format,
                      SpanListing& listing, std::string& out) {
    const CalendarRules& cal = *index.calendar;
    holidays_of(index, first, last, listing);
    const std::vector<RuleHoliday>& holidays = listing.holidays;
    std::size_t h = 0;
    const WeekdayCounts weekdays(cal.weekend);
    PeriodWalk walk(period, first, last);
    do {
        // The period's weekdays less its weekdays with a holiday.
        std::int64_t count = weekdays.between(walk.start, walk.end);
        for (; h < holidays.size() && holidays[h].day <= walk.end; ++h) {
            const Days d = holidays[h].day;
            if ((h == 0 || holidays[h - 1].day != d) && !weekend_day(cal, weekday_of_day(d))) --count;
        }
        per_period_line(walk, count, format, listing, out);
    } while (walk.next());
}

void days_begin(const DayList& list, std::string& out) {
    if (list.format == HolidayFormat::JSON) out += '[';
    if (list.format != HolidayFormat::CSV) return;
    out += list.pick == DayPick::OFF                                   ? "date,weekday,off\r\n"
           : list.pick == DayPick::FIRST || list.pick == DayPick::LAST ? "date,weekday,period\r\n"
                                                                       : "date,weekday\r\n";
}

void days_lines(WorkdayIndex& index, Days first, Days last, const DayList& list, SpanListing& listing,
                std::string& out) {
    const CalendarRules& cal = *index.calendar;
    holidays_of(index, first, last, listing);
    if (list.pick == DayPick::FIRST || list.pick == DayPick::LAST)
        period_days(cal, first, last, list, listing, out);
    else if (list.pick == DayPick::WORKING && list.format == HolidayFormat::TEXT)
        working_days_text(cal, first, last, listing.holidays, out);
    else
        listed_days(cal, first, last, list, listing, out);
}

int run_per_period(const Query& q, std::string_view from_text, std::string_view to_text, Period period,
                   HolidayFormat format) {
    const char* names[2] = {"DATE1", "DATE2"};
    Days from = 0, to = 0;
    if (!span_days(q, names, from_text, to_text, from, to)) return 2;
    SpanListing listing;
    per_period_begin(format, out_state.buffer);
    return stream_span(period, from, to, format, listing, [&](Days first, Days last, std::string& out) {
        per_period_lines(*q.index, first, last, period, format, listing, out);
    });
}

int run_days(const Query& q, std::string_view from_text, std::string_view to_text, const DayList& list) {
    const char* names[2] = {"FROM", "TO"};
    Days from = 0, to = 0;
    if (!span_days(q, names, from_text, to_text, from, to)) return 2;
    SpanListing listing;
    days_begin(list, out_state.buffer);
    const bool per = list.pick == DayPick::FIRST || list.pick == DayPick::LAST;
    return stream_span(per ? list.per : Period::YEAR, from, to, list.format, listing,
                       [&](Days first, Days last, std::string& out) {
                           days_lines(*q.index, first, last, list, listing, out);
                       });
}

}  // namespace daycount::daycalc
