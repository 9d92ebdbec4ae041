// conventions.h - the business-day conventions: how a date that falls on a
// day off moves to a working day.
//
// One table, CONVENTIONS, holds every convention with its name and its rule
// in one sentence: the reader of names, the help text, the manual page and
// the Python module all take them from it, in its order.  The meanings are
// those of ISDA and of QuantLib (the reference users check against):
//
//   following                      the first working day on or after it
//   modified-following             following, unless that leaves the month: then preceding
//   preceding                      the last working day on or before it
//   modified-preceding             preceding, unless that leaves the month: then following
//   nearest                        the nearer working day; following on a tie
//   unadjusted                     the date itself, working day or not
//   half-month-modified-following  modified-following, and preceding where following
//                                  would cross from the 15th to the 16th
//
// Each rule is a few lines over three primitives: the first working day on
// or after a day, the last one on or before it, and the first and last day
// of its month (adjust_by_rule).  The market calendar (market_calendar.h)
// answers with the same rules, from tables made by them.
//
// Owns no state.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "day_count.h"

namespace daycount::markets {

enum class Convention : std::uint8_t {
    FOLLOWING,
    MODIFIED_FOLLOWING,
    PRECEDING,
    MODIFIED_PRECEDING,
    NEAREST,
    UNADJUSTED,
    HALF_MONTH_MODIFIED_FOLLOWING,
};
inline constexpr int CONVENTION_COUNT = 7;

// What a date moves by when no convention is asked for.
inline constexpr Convention DEFAULT_CONVENTION = Convention::FOLLOWING;

struct ConventionInfo {
    std::string_view name;  // as users write it: lower case, words joined by '-'
    Convention convention;
    std::string_view rule;  // one sentence, for help texts and the manual page
};

// Every convention, in the order help texts list them; CONVENTIONS[i] is
// Convention i.
inline constexpr std::array<ConventionInfo, CONVENTION_COUNT> CONVENTIONS = {{
    {"following", Convention::FOLLOWING, "The first working day on or after the date."},
    {"modified-following", Convention::MODIFIED_FOLLOWING,
     "The first working day on or after the date, unless it lies in the next month: then the last working day "
     "before the date."},
    {"preceding", Convention::PRECEDING, "The last working day on or before the date."},
    {"modified-preceding", Convention::MODIFIED_PRECEDING,
     "The last working day on or before the date, unless it lies in the month before: then the first working day "
     "after the date."},
    {"nearest", Convention::NEAREST,
     "The nearer of the first working day on or after the date and the last one before it; the later one when "
     "they are as near."},
    {"unadjusted", Convention::UNADJUSTED, "The date itself, working day or not."},
    {"half-month-modified-following", Convention::HALF_MONTH_MODIFIED_FOLLOWING,
     "As modified-following, and the last working day before the date also when the date lies in the 1st to the "
     "15th and the first working day after it past the 15th."},
}};

constexpr std::string_view convention_name(Convention c) { return CONVENTIONS[static_cast<int>(c)].name; }

// The convention `text` names: a name of CONVENTIONS in any letter case,
// with '_' or nothing for its '-' ("modified_following", "ModifiedFollowing"
// as QuantLib spells it).  False with a reason for the user that lists the
// names and does not repeat the text (the caller names field and value).
bool parse_convention(std::string_view text, Convention& out, std::string& reason);

// The names of CONVENTIONS joined by ", ", for messages and help texts.
std::string convention_names();

// ---------------------------------------------------------------- the rules

// `day` moved by convention `c` over `view`, which answers:
//   bool inside(Days)                  the day lies in the calendar's years
//   Days first_day(), last_day()       the first and the last day of those years
//   DayResult next_or_same(Days)       the first working day on or after it
//   DayResult previous_or_same(Days)   the last working day on or before it
//   Days month_first(Days), month_last(Days)   the first and last day of its month
// START_OUTSIDE for a day outside the years, RESULT_OUTSIDE for an answer
// outside them.  A working day that the years do not hold counts as lying
// beyond the month: the years end on December 31 and start on January 1, so
// a following day past the last one would lie in another month, and the
// modified conventions turn the other way.
template <class View>
DayResult adjust_by_rule(View& view, Days day, Convention c) {
    if (!view.inside(day)) return {CountStatus::START_OUTSIDE, 0};
    switch (c) {
        case Convention::UNADJUSTED: return {CountStatus::OK, day};
        case Convention::FOLLOWING: return view.next_or_same(day);
        case Convention::PRECEDING: return view.previous_or_same(day);
        case Convention::MODIFIED_FOLLOWING: {
            const DayResult after = view.next_or_same(day);
            if (after.status == CountStatus::OK && after.day <= view.month_last(day)) return after;
            return view.previous_or_same(day);
        }
        case Convention::MODIFIED_PRECEDING: {
            const DayResult before = view.previous_or_same(day);
            if (before.status == CountStatus::OK && before.day >= view.month_first(day)) return before;
            return view.next_or_same(day);
        }
        case Convention::NEAREST: {
            // QuantLib's meaning: the nearer working day, stepping both ways a
            // day at a time, the later day first.  Strata's Nearest is another
            // rule by the same name: from a day off that is a Sunday or a Monday
            // it takes the next working day, from any other the previous one,
            // whichever is nearer.
            //
            // A side without a working day inside the years may hold one just
            // beyond them: the other side's day is the answer only when it is
            // at least as near as the first day beyond the years.
            const DayResult after = view.next_or_same(day);
            const DayResult before = view.previous_or_same(day);
            const Days ahead = after.status == CountStatus::OK ? after.day - day : view.last_day() + 1 - day;
            const Days back = before.status == CountStatus::OK ? day - before.day : day - (view.first_day() - 1);
            const DayResult& nearer = ahead <= back ? after : before;
            return nearer.status == CountStatus::OK ? nearer : DayResult{CountStatus::RESULT_OUTSIDE, 0};
        }
        case Convention::HALF_MONTH_MODIFIED_FOLLOWING: {
            // The 15th belongs to the first half: a date of the 1st to the 15th
            // moved to the 16th or later goes back instead.
            const DayResult after = view.next_or_same(day);
            const Days first = view.month_first(day);
            const bool crosses_half = day - first < 15 && after.day - first >= 15;
            if (after.status == CountStatus::OK && after.day <= view.month_last(day) && !crosses_half) return after;
            return view.previous_or_same(day);
        }
    }
    return {CountStatus::START_OUTSIDE, 0};
}

}  // namespace daycount::markets
