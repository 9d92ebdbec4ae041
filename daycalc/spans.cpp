// spans.cpp - the periods of a span of days, and its days, listed: the
// library's days of each month as bits (internal::month_days) and its days
// off (Calendar::days_off), counted and written out a piece at a time.
#include "spans.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "lines.h"
#include "output.h"

namespace daycount::daycalc {

using calendars::detail::two_digits;

namespace {

// Bytes of output gathered before they are written.
constexpr std::size_t SPAN_BLOCK = 1 << 18;

using internal::MonthDays;

std::chrono::sys_days day_of(Days d) { return std::chrono::sys_days{std::chrono::days{d}}; }
Days day_number(std::chrono::sys_days d) { return static_cast<Days>(d.time_since_epoch().count()); }

void append_number(std::string& out, std::int64_t n) {
    char digits[24];
    out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
}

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
        two_digits(static_cast<std::uint32_t>(year / 100), text);  // [1582:9999]
        two_digits(static_cast<std::uint32_t>(year % 100), text + 2);
        std::size_t size = 4;
        if (period == Period::MONTH) {
            text[4] = '-';
            two_digits(static_cast<std::uint32_t>(month), text + 5);
            size = 7;
        } else if (period == Period::WEEK) {
            text[4] = '-';
            text[5] = 'W';
            two_digits(static_cast<std::uint32_t>(week), text + 6);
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
            put(WEEKDAY_NAMES[weekday]);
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
            put(WEEKDAY_NAMES[weekday]);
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

// The days of a month's part that lie in first..last, as its bits.
std::uint64_t bits_within(const MonthDays& m, Days first, Days last) {
    const Days lo = std::max(first, m.first), hi = std::min<Days>(last, m.first + 63);
    if (hi < lo) return 0;
    const std::uint64_t upto = hi - m.first == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << (hi - m.first)) - 1;
    return m.all & upto & ~((std::uint64_t{1} << (lo - m.first)) - 1);
}

// The months' parts that hold days of the periods of a span, walked along
// with them: `at` the first that may hold the period's days.
struct MonthCursor {
    const std::vector<MonthDays>& months;
    std::size_t at = 0;

    // Calls day_bits(m, bits) for each month part m with days of
    // first..last, in order, the bits those days' (of m.all), and moves on
    // past the months that end in the period.
    template <class Bits>
    void each(Days first, Days last, Bits&& day_bits) {
        for (std::size_t i = at; i < months.size() && months[i].first <= last; ++i) {
            const MonthDays& m = months[i];
            day_bits(m, bits_within(m, first, last));
            if (m.first + 63 - std::countl_zero(m.all) <= last) at = i + 1;
        }
    }
};

// "YYYY-MM-" of a month part's days, at `to` (room for 10), and the day
// of the month of its first day.
int month_prefix(char* to, const MonthDays& m) {
    format_date(m.first, to);
    return civil_from_days(m.first).day;
}

// The working days of the months' parts as "YYYY-MM-DD" lines: the most
// lines a listing has, written a month at a time straight into room made
// for a line a day.
void working_days_text(const std::vector<MonthDays>& months, std::string& out) {
    constexpr std::size_t LINE = DATE_TEXT_SIZE + 1;
    std::size_t lines = 0;
    for (const MonthDays& m : months) lines += static_cast<std::size_t>(internal::bit_count(m.working));
    const std::size_t start = out.size();
    out.resize(start + lines * LINE);
    char* at = out.data() + start;
    for (const MonthDays& m : months) {
        char prefix[DATE_TEXT_SIZE];
        const int day = month_prefix(prefix, m);
        for (std::uint64_t bits = m.working; bits != 0; bits &= bits - 1) {
            std::memcpy(at, prefix, 8);
            two_digits(static_cast<std::uint32_t>(day + std::countr_zero(bits)), at + 8);
            at[DATE_TEXT_SIZE] = '\n';
            at += LINE;
        }
    }
}

// The working days of the months' parts in CSV or JSON.
void working_days_listed(const std::vector<MonthDays>& months, const DayList& list, SpanListing& listing,
                         std::string& out) {
    for (const MonthDays& m : months) {
        char date[DATE_TEXT_SIZE];
        const int day = month_prefix(date, m);
        const int weekday = weekday_of_day(m.first);
        for (std::uint64_t bits = m.working; bits != 0; bits &= bits - 1) {
            const int i = std::countr_zero(bits);
            two_digits(static_cast<std::uint32_t>(day + i), date + 8);
            day_line(list, date, (weekday + i) % 7, "", "weekend", listing, out);
        }
    }
}

// The first or the last working day of each period of first..last (none
// for a period without one).
void period_days(const std::vector<MonthDays>& months, Days first, Days last, const DayList& list, SpanListing& listing,
                 std::string& out) {
    const bool forward = list.pick == DayPick::FIRST;
    MonthCursor cursor{months};
    PeriodWalk period(list.per, first, last);
    do {
        bool found = false;
        Days day = 0;
        cursor.each(period.start, period.end, [&](const MonthDays& m, std::uint64_t bits) {
            const std::uint64_t working = bits & m.working;
            if (working == 0 || (found && forward)) return;
            day = m.first + (forward ? std::countr_zero(working) : 63 - std::countl_zero(working));
            found = true;
        });
        if (!found) continue;
        char date[DATE_TEXT_SIZE], label[8];
        format_date(day, date);
        day_line(list, date, weekday_of_day(day), period.label(label), "", listing, out);
    } while (period.next());
}

// The two days FROM and TO of a span, inside the calendar, FROM first;
// false with the message said.
bool span_days(const Query& q, const char* names[2], std::string_view from_text, std::string_view to_text, Days& from,
               Days& to) {
    std::string error;
    if (!read_day(q, names[0], from_text, from, error) || !read_day(q, names[1], to_text, to, error)) {
        say_error(error);
        return false;
    }
    if (to < from) {
        say_error(internal::before_message(names[1], to_text, names[0], date_text(from)));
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
    if (word == "month")
        out = Period::MONTH;
    else if (word == "week")
        out = Period::WEEK;
    else if (word == "year")
        out = Period::YEAR;
    else
        return false;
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

void per_period_lines(const Calendar& cal, Days first, Days last, Period period, HolidayFormat format,
                      SpanListing& listing, std::string& out) {
    internal::month_days(cal, first, last, listing.months);
    PeriodWalk walk(period, first, last);
    if (period == Period::MONTH) {  // the months' parts are the periods, one for one
        std::size_t i = 0;
        do {
            per_period_line(walk, internal::bit_count(listing.months[i++].working), format, listing, out);
        } while (walk.next());
        return;
    }
    MonthCursor cursor{listing.months};
    do {
        std::int64_t count = 0;
        cursor.each(walk.start, walk.end,
                    [&](const MonthDays& m, std::uint64_t bits) { count += internal::bit_count(bits & m.working); });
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

void days_lines(const Calendar& cal, Days first, Days last, const DayList& list, SpanListing& listing,
                std::string& out) {
    if (list.pick == DayPick::OFF) {
        for (const Holiday& off : cal.days_off(day_of(first), day_of(last))) {
            char date[DATE_TEXT_SIZE];
            const Days d = day_number(off.date);
            format_date(d, date);
            day_line(list, date, weekday_of_day(d), "", off.name, listing, out);
        }
        return;
    }
    internal::month_days(cal, first, last, listing.months);
    if (list.pick == DayPick::FIRST || list.pick == DayPick::LAST)
        period_days(listing.months, first, last, list, listing, out);
    else if (list.format == HolidayFormat::TEXT)
        working_days_text(listing.months, out);
    else
        working_days_listed(listing.months, list, listing, out);
}

int run_per_period(const Query& q, std::string_view from_text, std::string_view to_text, Period period,
                   HolidayFormat format) {
    const char* names[2] = {"DATE1", "DATE2"};
    Days from = 0, to = 0;
    if (!span_days(q, names, from_text, to_text, from, to)) return 2;
    SpanListing listing;
    per_period_begin(format, out_state.buffer);
    return stream_span(period, from, to, format, listing, [&](Days first, Days last, std::string& out) {
        per_period_lines(*q.calendar, first, last, period, format, listing, out);
    });
}

int run_days(const Query& q, std::string_view from_text, std::string_view to_text, const DayList& list) {
    const char* names[2] = {"FROM", "TO"};
    Days from = 0, to = 0;
    if (!span_days(q, names, from_text, to_text, from, to)) return 2;
    SpanListing listing;
    days_begin(list, out_state.buffer);
    const bool per = list.pick == DayPick::FIRST || list.pick == DayPick::LAST;
    return stream_span(
        per ? list.per : Period::YEAR, from, to, list.format, listing,
        [&](Days first, Days last, std::string& out) { days_lines(*q.calendar, first, last, list, listing, out); });
}

}  // namespace daycount::daycalc
