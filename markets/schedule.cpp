// schedule.cpp - a schedule's two passes: the unadjusted dates stepped from
// one end, then their adjustment and the checks at the ends.
#include "schedule.h"

#include <algorithm>
#include <cstdio>

namespace daycount::markets {

namespace {

std::string date_text(Days day) {
    const CivilDate c = civil_from_days(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

std::string outside_text(const MarketCalendar& cal) { return count_outside_years(*cal.count); }

// The last day of `day`'s month, from the window's tables when they hold it.
[[gnu::always_inline]] inline Days month_end(const MarketTables& t, Days day) {
    const std::uint32_t at = table_place(t, day);
    if (at < t.days) [[likely]]
        return t.month_first[table_month(t, at) + 1] - 1;
    return month_last_day(day);
}

// The dates k steps from a seed on a calendar without days off (QuantLib's
// NullCalendar advance): days and weeks counted; months clipped to the
// month's end, or, with the end-of-month rule from a seed on the last day of
// its month, on the last day of the month reached.  NO_DAY past the years
// 1583 .. 9999.
class Steps {
public:
    Steps(const MarketTables& t, Period every, bool end_of_month, Days seed)
        : t_(t),
          seed_(seed),
          per_step_(every.unit == TimeUnit::YEARS   ? 12 * std::int64_t{every.count}
                    : every.unit == TimeUnit::WEEKS ? 7 * std::int64_t{every.count}
                                                    : every.count),
          monthly_(markets::monthly(every.unit)) {
        if (!monthly_) return;
        to_month_end_ = end_of_month && month_end(t, seed) == seed;
        const std::uint32_t at = table_place(t, seed);
        if (at < t.days) {
            in_window_ = true;
            month_ = table_month(t, at);
            day_in_month_ = seed - t.month_first[month_];
        }
    }

    [[gnu::always_inline]] Days at(std::int64_t k) const {
        if (!monthly_) {
            const std::int64_t day = std::int64_t{seed_} + k * per_step_;
            return day < FIRST_DAY || day > LAST_DAY ? NO_DAY : static_cast<Days>(day);
        }
        const std::int64_t months = k * per_step_;
        if (in_window_) {
            const std::int64_t m = std::int64_t{month_} + months;
            if (static_cast<std::uint64_t>(m) < t_.months) [[likely]] {
                const Days first = t_.month_first[m];
                const Days length = t_.month_first[m + 1] - first;
                return first + (to_month_end_ ? length - 1 : std::min(day_in_month_, length - 1));
            }
        }
        return far(months);
    }

private:
    const MarketTables t_;
    Days seed_;
    std::int64_t per_step_;  // days, or months
    bool monthly_;
    bool to_month_end_ = false;
    bool in_window_ = false;
    std::uint32_t month_ = 0;
    Days day_in_month_ = 0;

    // A month outside the window, by civil arithmetic.
    [[gnu::noinline]] Days far(std::int64_t months) const {
        const MarketCalendar none;
        const Days day = add_months(none, seed_, months);
        return day == NO_DAY || !to_month_end_ ? day : month_last_day(day);
    }
};

// The two passes over `out`, once the request is known to be sound.
class Maker {
public:
    Maker(MarketCalendar& cal, const ScheduleRequest& rq, std::vector<ScheduleDate>& out, ScheduleFault& fault)
        : cal_(cal),
          t_(market_tables(cal)),
          rq_(rq),
          out_(out),
          fault_(fault),
          conv_(rq.convention),
          end_conv_(rq.end_convention.value_or(rq.convention)),
          eom_(rq.end_of_month && monthly(rq.every.unit)) {}

    ScheduleStatus run() {
        reserve();
        const bool ok = rq_.direction == Direction::FORWARD ? forward() : backward();
        if (!ok || !adjust_all()) return ScheduleStatus::RESULT_OUTSIDE;
        check_ends();
        drop_repeats();
        if (out_.size() < 2) {
            fault_ = {ScheduleField::TO, date_text(rq_.to),
                      "gives a schedule of a single date: FROM (" + date_text(rq_.from) +
                          ") and TO fall on one working day once adjusted"};
            out_.clear();
            return ScheduleStatus::BAD_REQUEST;
        }
        return ScheduleStatus::OK;
    }

private:
    MarketCalendar& cal_;
    const MarketTables t_;
    const ScheduleRequest& rq_;
    std::vector<ScheduleDate>& out_;
    ScheduleFault& fault_;
    Convention conv_, end_conv_;
    bool eom_;
    Days seed_ = 0;  // the date the steps were counted from

    void reserve() {
        const std::int64_t span = std::int64_t{rq_.to} - rq_.from;
        const std::int64_t count = rq_.every.count;
        const std::int64_t least_days = rq_.every.unit == TimeUnit::DAYS     ? count
                                        : rq_.every.unit == TimeUnit::WEEKS  ? 7 * count
                                        : rq_.every.unit == TimeUnit::MONTHS ? 28 * count
                                                                             : 365 * count;
        out_.reserve(static_cast<std::size_t>(span / least_days + 4));
    }

    // `day` moved by convention c; false, with the fault, when it leaves
    // the calendar's years.  The tables first, inline: every date of a
    // schedule is moved at least once.
    [[gnu::always_inline]] bool moved(Days day, Convention c, Days& into) {
        if (c == Convention::UNADJUSTED) {
            into = day;
            if (market_inside(cal_, day)) [[likely]]
                return true;
        } else if (table_adjust(t_, t_.moves[static_cast<int>(c)], day, into)) [[likely]] {
            return true;
        }
        return moved_by_count(day, c, into);
    }

    [[gnu::noinline]] bool moved_by_count(Days day, Convention c, Days& into) {
        const DayResult r = adjust(cal_, day, c);
        if (r.status == CountStatus::OK) {
            into = r.day;
            return true;
        }
        return outside(day);
    }

    // The last working day of `day`'s month.
    [[gnu::always_inline]] bool month_end_working(Days day, Days& into) {
        const std::uint32_t at = table_place(t_, day);
        if (at < t_.days) [[likely]] {
            into = t_.month_last_working[table_month(t_, at)];
            if (into != NO_DAY) [[likely]]
                return true;
        }
        const DayResult r = last_working_day_of_month(cal_, day);
        if (r.status == CountStatus::OK) {
            into = r.day;
            return true;
        }
        return outside(day);
    }

    // The fault of a date moved outside the years, named by the end nearer to it.
    [[gnu::noinline]] bool outside(Days day) {
        const bool late = day > rq_.from + (rq_.to - rq_.from) / 2;
        fault_ = {late ? ScheduleField::TO : ScheduleField::FROM, date_text(late ? rq_.to : rq_.from),
                  "the schedule's date " + date_text(day) + " would move " + outside_text(cal_)};
        return false;
    }

    // Appends `day` with its date moved by the convention.
    bool push(Days day, PeriodKind kind) {
        Days date;
        if (!moved(day, conv_, date)) return false;
        out_.push_back({date, day, kind});
        return true;
    }

    bool forward() {
        if (!push(rq_.from, PeriodKind::START)) return false;
        seed_ = rq_.from;
        if (rq_.first) {
            const Days one_step = Steps(t_, rq_.every, eom_, seed_).at(1);
            if (!push(*rq_.first, one_step == *rq_.first ? PeriodKind::REGULAR : PeriodKind::STUB)) return false;
            seed_ = *rq_.first;
        }
        const Days exit = rq_.next_to_last.value_or(rq_.to);
        const Steps steps(t_, rq_.every, eom_, seed_);
        for (std::int64_t k = 1;; ++k) {
            const Days day = steps.at(k);
            if (day == NO_DAY || day > exit) {
                if (rq_.next_to_last) {
                    Days date;
                    if (!moved(*rq_.next_to_last, conv_, date)) return false;
                    if (date != out_.back().date) out_.push_back({date, *rq_.next_to_last, PeriodKind::STUB});
                }
                break;
            }
            // A date that adjusts to the day of the one before is skipped.
            Days date;
            if (!moved(day, conv_, date)) return false;
            if (date != out_.back().date) out_.push_back({date, day, PeriodKind::REGULAR});
        }
        // TO, unless the last date listed adjusts to its day with the end
        // convention.
        Days last, end;
        if (!moved(out_.back().unadjusted, end_conv_, last) || !moved(rq_.to, end_conv_, end)) return false;
        if (last != end) out_.push_back({end, rq_.to, PeriodKind::STUB});
        return true;
    }

    bool backward() {
        // Listed from TO down, each date's kind that of the period from it
        // to the date listed before it (later in time); turned around at the
        // end.
        if (!push(rq_.to, PeriodKind::START)) return false;
        seed_ = rq_.to;
        if (rq_.next_to_last) {
            const Days one_step = Steps(t_, rq_.every, eom_, seed_).at(-1);
            if (!push(*rq_.next_to_last, one_step == *rq_.next_to_last ? PeriodKind::REGULAR : PeriodKind::STUB))
                return false;
            seed_ = *rq_.next_to_last;
        }
        const Days exit = rq_.first.value_or(rq_.from);
        const Steps steps(t_, rq_.every, eom_, seed_);
        for (std::int64_t k = 1;; ++k) {
            const Days day = steps.at(-k);
            if (day == NO_DAY || day < exit) {
                if (rq_.first) {
                    Days date;
                    if (!moved(*rq_.first, conv_, date)) return false;
                    if (date != out_.back().date) out_.push_back({date, *rq_.first, PeriodKind::STUB});
                }
                break;
            }
            Days date;
            if (!moved(day, conv_, date)) return false;
            if (date != out_.back().date) out_.push_back({date, day, PeriodKind::REGULAR});
        }
        Days start;
        if (!moved(rq_.from, conv_, start)) return false;
        if (start != out_.back().date) out_.push_back({start, rq_.from, PeriodKind::STUB});
        std::reverse(out_.begin(), out_.end());
        // Each kind to the later date of its period.
        for (std::size_t i = out_.size() - 1; i > 0; --i) out_[i].kind = out_[i - 1].kind;
        out_[0].kind = PeriodKind::START;
        return true;
    }

    // The second pass.  Every date already holds its day moved by the
    // convention (the first pass compared them); the end-of-month rule and
    // the end convention remain.
    bool adjust_all() {
        ScheduleDate& front = out_.front();
        ScheduleDate& back = out_.back();
        if (eom_ && is_end_of_month(cal_, seed_)) {
            for (std::size_t i = 1; i + 1 < out_.size(); ++i) {
                ScheduleDate& d = out_[i];
                d.unadjusted = month_end(t_, d.unadjusted);
                if (conv_ == Convention::UNADJUSTED)
                    d.date = d.unadjusted;
                else if (!month_end_working(d.unadjusted, d.date))
                    return false;
            }
            Days first_date = front.unadjusted, first_unadjusted = front.unadjusted;
            Days last_date = back.unadjusted, last_unadjusted = back.unadjusted;
            if (end_conv_ != Convention::UNADJUSTED) {
                first_unadjusted = month_end(t_, front.unadjusted);
                last_unadjusted = month_end(t_, back.unadjusted);
                if (!month_end_working(first_unadjusted, first_date) || !month_end_working(last_unadjusted, last_date))
                    return false;
            } else if (rq_.direction == Direction::BACKWARD) {
                last_date = last_unadjusted = month_end(t_, back.unadjusted);
            } else {
                first_date = first_unadjusted = month_end(t_, front.unadjusted);
            }
            // Moved only when FROM and TO stay apart; else both stay as
            // they are, unadjusted.
            if (first_date != last_date) {
                front = {first_date, first_unadjusted, front.kind};
                back = {last_date, last_unadjusted, back.kind};
            } else {
                front.date = front.unadjusted;
                back.date = back.unadjusted;
            }
            return true;
        }
        if (end_conv_ == Convention::UNADJUSTED) {
            back.date = back.unadjusted;
            return true;
        }
        return moved(back.unadjusted, end_conv_, back.date);
    }

    // A date next to an end that moved onto or past it goes, the end
    // stays; the period left is regular only when the two were one day.
    void check_ends() {
        std::size_t n = out_.size();
        if (n >= 2 && out_[n - 2].date >= out_[n - 1].date) {
            if (n >= 3)
                out_[n - 2].kind = out_[n - 2].date == out_[n - 1].date ? PeriodKind::REGULAR : PeriodKind::STUB;
            out_[n - 2].date = out_[n - 1].date;
            out_[n - 2].unadjusted = out_[n - 1].unadjusted;
            out_.pop_back();
            --n;
        }
        if (n >= 2 && out_[1].date <= out_[0].date) {
            if (n >= 3) out_[2].kind = out_[1].date == out_[0].date ? PeriodKind::REGULAR : PeriodKind::STUB;
            out_.erase(out_.begin() + 1);
        }
    }

    // No day twice: of two dates on one day (or out of order) the later
    // goes, the earlier when the later is TO, with the period ending on it.
    void drop_repeats() {
        std::size_t kept = 1;
        for (std::size_t i = 1; i < out_.size(); ++i) {
            if (out_[i].date > out_[kept - 1].date) {
                out_[kept++] = out_[i];
            } else if (i + 1 == out_.size() && kept > 1) {
                out_[kept - 1] = out_[i];
            }
        }
        out_.resize(kept);
    }
};

}  // namespace

std::string_view schedule_field_name(ScheduleField field) {
    switch (field) {
        case ScheduleField::FROM: return "from";
        case ScheduleField::TO: return "to";
        case ScheduleField::EVERY: return "every";
        case ScheduleField::FIRST: return "first";
        case ScheduleField::NEXT_TO_LAST: return "next-to-last";
    }
    return "";
}

ScheduleStatus make_schedule(MarketCalendar& cal, const ScheduleRequest& rq, std::vector<ScheduleDate>& out,
                             ScheduleFault& fault) {
    out.clear();
    const auto refuse = [&](ScheduleStatus status, ScheduleField field, std::string value, std::string reason) {
        fault = {field, std::move(value), std::move(reason)};
        return status;
    };
    if (rq.every.count <= 0)
        return refuse(ScheduleStatus::BAD_REQUEST, ScheduleField::EVERY, period_text(rq.every),
                      "not a step forward: a schedule steps by a positive period (1w, 3m, 1y)");
    const struct {
        ScheduleField field;
        std::optional<Days> day;
    } dates[] = {{ScheduleField::FROM, rq.from},
                 {ScheduleField::TO, rq.to},
                 {ScheduleField::FIRST, rq.first},
                 {ScheduleField::NEXT_TO_LAST, rq.next_to_last}};
    for (const auto& d : dates)
        if (d.day && !market_inside(cal, *d.day))
            return refuse(ScheduleStatus::START_OUTSIDE, d.field, date_text(*d.day), outside_text(cal));
    if (rq.to <= rq.from)
        return refuse(ScheduleStatus::BAD_REQUEST, ScheduleField::TO, date_text(rq.to),
                      "must lie after FROM (" + date_text(rq.from) + ")");
    const auto between = [&] {
        return "must lie after FROM (" + date_text(rq.from) + ") and before TO (" + date_text(rq.to) + ")";
    };
    if (rq.first && (*rq.first <= rq.from || *rq.first >= rq.to))
        return refuse(ScheduleStatus::BAD_REQUEST, ScheduleField::FIRST, date_text(*rq.first), between());
    if (rq.next_to_last && (*rq.next_to_last <= rq.from || *rq.next_to_last >= rq.to))
        return refuse(ScheduleStatus::BAD_REQUEST, ScheduleField::NEXT_TO_LAST, date_text(*rq.next_to_last), between());
    if (rq.first && rq.next_to_last && *rq.next_to_last <= *rq.first)
        return refuse(ScheduleStatus::BAD_REQUEST, ScheduleField::NEXT_TO_LAST, date_text(*rq.next_to_last),
                      "must lie after the first date (" + date_text(*rq.first) + ")");
    const ScheduleStatus status = Maker(cal, rq, out, fault).run();
    if (status != ScheduleStatus::OK) out.clear();
    return status;
}

ScheduleResult make_schedule(MarketCalendar& cal, const ScheduleRequest& request) {
    ScheduleResult r;
    r.status = make_schedule(cal, request, r.dates, r.fault);
    return r;
}

}  // namespace daycount::markets
