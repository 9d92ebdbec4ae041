// spans.cpp - the periods of a span of days, and its days, listed.
#include "spans.h"

#include <algorithm>
#include <cstdio>

#include "dates.h"
#include "lines.h"
#include "output.h"

namespace {

// Bytes of output gathered before they are written.
constexpr std::size_t SPAN_BLOCK = 1 << 16;

// The dates of the days of a walk, one day after the other, as text kept up
// to date digit by digit (a day's text costs a couple of stores, not a
// conversion).
struct DateWalk {
    int year = 0, month = 0, day = 0;  // of the day at hand
    int month_length = 0;
    int weekday = 0;  // 0 = Sunday
    char text[DATE_TEXT_SIZE] = {};

    explicit DateWalk(Days d) {
        const CivilDate c = civil_from_days(d);
        year = c.year;
        month = c.month;
        day = c.day;
        month_length = days_in_month(year, month);
        weekday = weekday_of_day(d);
        format_date(d, text);
    }

    void next() {
        weekday = weekday == 6 ? 0 : weekday + 1;
        if (++day > month_length) {
            day = 1;
            if (++month > 12) {
                month = 1;
                int y = ++year;  // [1583:9999]: a walk ends inside the range
                for (int i = 3; i >= 0; --i, y /= 10) text[i] = static_cast<char>('0' + y % 10);
            }
            text[5] = static_cast<char>('0' + month / 10);
            text[6] = static_cast<char>('0' + month % 10);
            month_length = days_in_month(year, month);
        }
        text[8] = static_cast<char>('0' + day / 10);
        text[9] = static_cast<char>('0' + day % 10);
    }
};

bool weekend_day(const Calendar& cal, int weekday) { return (cal.weekend >> weekday) & 1; }

// The holidays of first..last, into `holidays` (cleared first).
void holidays_of(const Calendar& cal, Days first, Days last, std::vector<ObservedHoliday>& holidays) {
    holidays.clear();
    observed_holidays_between(cal, first, last, holidays);
}

// Past the holidays of day d at holidays[h]: whether there are any.
bool take_holidays(const std::vector<ObservedHoliday>& holidays, std::size_t& h, Days d) {
    const std::size_t from = h;
    while (h < holidays.size() && holidays[h].day == d) ++h;
    return h > from;
}

// The names of holidays[from..to), one day's, in rule order, each once,
// HOLIDAY_NAME_SEPARATOR between.
std::string day_names(const std::vector<ObservedHoliday>& holidays, std::size_t from, std::size_t to) {
    std::string names;
    for (std::size_t i = from; i < to; ++i) {
        bool before = false;
        for (std::size_t j = from; j < i && !before; ++j) before = holidays[j].name == holidays[i].name;
        if (before) continue;
        if (!names.empty()) names += HOLIDAY_NAME_SEPARATOR;
        names += holidays[i].name;
    }
    return names;
}

void append_number(std::string& out, std::int64_t n) { out += std::to_string(n); }

// The start of a JSON array's item: the array's line break, or the one
// between two items.
void json_item(SpanListing& listing, std::string& out) {
    out += listing.any ? ",\n  {" : "\n  {";
    listing.any = true;
}

void per_period_line(Period period, Days from, Days to, std::int64_t count, HolidayFormat format,
                     SpanListing& listing, std::string& out) {
    switch (format) {
        case HolidayFormat::CSV:
            append_period_label(out, period, from);
            out += ',';
            out += date_text(from);
            out += ',';
            out += date_text(to);
            out += ',';
            append_number(out, count);
            out += "\r\n";
            break;
        case HolidayFormat::JSON:
            json_item(listing, out);
            out += "\"period\":\"";
            append_period_label(out, period, from);
            out += "\",\"from\":\"";
            out += date_text(from);
            out += "\",\"to\":\"";
            out += date_text(to);
            out += "\",\"working_days\":";
            append_number(out, count);
            out += '}';
            break;
        default:
            append_period_label(out, period, from);
            out += ' ';
            append_number(out, count);
            out += '\n';
            break;
    }
}

// One day of a `days` listing: its text, its weekday, and for a day off what
// makes it one ("" for a working day).
void day_line(const DayList& list, const char* text, int weekday, Days day, std::string_view off,
              SpanListing& listing, std::string& out) {
    const std::string_view date(text, DATE_TEXT_SIZE);
    const bool per = list.pick == DayPick::FIRST || list.pick == DayPick::LAST;
    switch (list.format) {
        case HolidayFormat::CSV:
            out += date;
            out += ',';
            out += weekday_name(weekday);
            if (per) {
                out += ',';
                append_period_label(out, list.per, day);
            } else if (list.pick == DayPick::OFF) {
                out += ',';
                csv_append_text(out, off);
            }
            out += "\r\n";
            break;
        case HolidayFormat::JSON:
            json_item(listing, out);
            out += "\"date\":\"";
            out += date;
            out += "\",\"weekday\":\"";
            out += weekday_name(weekday);
            out += '"';
            if (per) {
                out += ",\"period\":\"";
                append_period_label(out, list.per, day);
                out += '"';
            } else if (list.pick == DayPick::OFF) {
                out += ",\"off\":";
                json_append_string(out, off);
            }
            out += '}';
            break;
        default:
            out += date;
            if (list.pick == DayPick::OFF) {
                out += ' ';
                out += off;
            }
            out += '\n';
            break;
    }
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

void append_period_label(std::string& out, Period period, Days day) {
    char text[24];
    switch (period) {
        case Period::MONTH: {
            const CivilDate c = civil_from_days(day);
            std::snprintf(text, sizeof text, "%04d-%02d", c.year, c.month);
            break;
        }
        case Period::WEEK: {
            // The week belongs to the year of its Thursday; it is that year's
            // week 1 + (days from January 1 to the Thursday) / 7.
            const Days thursday = period_first_day(Period::WEEK, day) + 3;
            const int year = civil_from_days(thursday).year;
            const int week = (thursday - days_from_civil(year, 1, 1)) / 7 + 1;  // [1:53]
            std::snprintf(text, sizeof text, "%04d-W%02d", year, week % 100);
            break;
        }
        case Period::YEAR: std::snprintf(text, sizeof text, "%04d", civil_from_days(day).year); break;
    }
    out += text;
}

Days spans_chunk_last(Period period, Days first, Days last) {
    const Days end = period == Period::WEEK ? period_last_day(Period::WEEK, first + 363)
                                            : period_last_day(Period::YEAR, first);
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
    holidays_of(cal, first, last, listing.holidays);
    std::size_t h = 0;
    int weekday = weekday_of_day(first);
    Days start = first;
    Days end = std::min(last, period_last_day(period, first));
    std::int64_t count = 0;
    for (Days d = first; d <= last; ++d) {
        const bool holiday = take_holidays(listing.holidays, h, d);
        count += !holiday && !weekend_day(cal, weekday);
        weekday = weekday == 6 ? 0 : weekday + 1;
        if (d == end) {
            per_period_line(period, start, d, count, format, listing, out);
            start = d + 1;
            end = std::min(last, period_last_day(period, start));
            count = 0;
        }
    }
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
    holidays_of(cal, first, last, listing.holidays);
    std::size_t h = 0;
    DateWalk walk(first);
    switch (list.pick) {
        case DayPick::WORKING:
        case DayPick::OFF:
            for (Days d = first; d <= last; ++d, walk.next()) {
                const std::size_t from = h;
                const bool holiday = take_holidays(listing.holidays, h, d);
                const bool off = holiday || weekend_day(cal, walk.weekday);
                if (list.pick == DayPick::WORKING && !off) {
                    if (list.format == HolidayFormat::TEXT) {
                        out.append(walk.text, DATE_TEXT_SIZE);
                        out += '\n';
                    } else {
                        day_line(list, walk.text, walk.weekday, d, "", listing, out);
                    }
                } else if (list.pick == DayPick::OFF && off) {
                    day_line(list, walk.text, walk.weekday, d,
                             holiday ? day_names(listing.holidays, from, h) : std::string("weekend"), listing, out);
                }
            }
            break;
        case DayPick::FIRST:
        case DayPick::LAST: {
            // The working day kept for the period at hand: for FIRST the
            // first one (then the rest of the period is passed over), for
            // LAST the latest one.
            Days kept = 0;
            int kept_weekday = 0;
            bool have = false;
            Days end = std::min(last, period_last_day(list.per, first));
            for (Days d = first; d <= last; ++d) {
                const int weekday = walk.weekday;
                walk.next();
                const bool holiday = take_holidays(listing.holidays, h, d);
                if (!holiday && !weekend_day(cal, weekday) && (list.pick == DayPick::LAST || !have)) {
                    kept = d;
                    kept_weekday = weekday;
                    have = true;
                }
                if (d != end) continue;
                if (have) {
                    char text[DATE_TEXT_SIZE];
                    format_date(kept, text);
                    day_line(list, text, kept_weekday, kept, "", listing, out);
                }
                have = false;
                end = std::min(last, period_last_day(list.per, d + 1));
            }
            break;
        }
    }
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
    return stream_span(per ? list.per : Period::YEAR, from, to, list.format, listing,
                       [&](Days first, Days last, std::string& out) {
                           days_lines(*q.calendar, first, last, list, listing, out);
                       });
}
