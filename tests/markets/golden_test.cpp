// golden_test.cpp - the market dates against QuantLib 1.29's answers, kept as
// golden listings made by make_golden.py (its docstring has their format):
// adjust with every convention, periods added, schedules, on the shipped
// calendars nyse, uk, target and us.  Each listing is checked twice: with
// the market calendar's tables built (the default window) and answered by
// the day count alone.
//
// MARKETS_GOLDEN_DIR names another folder of listings (the full comparison,
// make_golden.py --full DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "market_calendar.h"
#include "market_fixtures.h"
#include "periods.h"
#include "schedule.h"

namespace {

using namespace markets_test;

std::string golden_dir() {
    const char* dir = std::getenv("MARKETS_GOLDEN_DIR");
    return dir != nullptr && *dir != '\0' ? dir : GOLDEN_SOURCE_DIR;
}

std::vector<std::string> golden_lines(const std::string& file) {
    std::ifstream in(golden_dir() + "/" + file);
    EXPECT_TRUE(in.good()) << "cannot read " << golden_dir() << "/" << file;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

Convention convention_of(const std::string& code) {
    static const std::map<std::string, Convention> codes = {
        {"F", Convention::FOLLOWING},
        {"MF", Convention::MODIFIED_FOLLOWING},
        {"P", Convention::PRECEDING},
        {"MP", Convention::MODIFIED_PRECEDING},
        {"N", Convention::NEAREST},
        {"U", Convention::UNADJUSTED},
        {"HMMF", Convention::HALF_MONTH_MODIFIED_FOLLOWING},
    };
    return codes.at(code);
}

class Golden : public testing::TestWithParam<bool> {
protected:
    MarketCalendar& cal(const std::string& name) {
        auto& slot = calendars_[name];
        if (!slot) {
            slot = shipped(name);
            if (GetParam()) market_calendar_build(slot->market);
        }
        return slot->market;
    }

    // Records a difference; the first few are shown.
    void differ(const std::string& line, const std::string& ours) {
        if (++differences_ <= 20) ADD_FAILURE() << line << "\n  ours: " << ours;
    }
    void TearDown() override { EXPECT_EQ(differences_, 0) << "cases that differ"; }

private:
    std::map<std::string, std::unique_ptr<MarketFixture>> calendars_;
    int differences_ = 0;
};

TEST_P(Golden, AdjustWithEveryConvention) {
    const auto lines = golden_lines("adjust.txt");
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string name, date;
        in >> name >> date;
        MarketCalendar& m = cal(name);
        const Days day = day_of(date);
        std::string ours = name + " " + date;
        for (const ConventionInfo& c : CONVENTIONS) {
            const DayResult r = adjust(m, day, c.convention);
            ours += " " + (r.status == CountStatus::OK ? std::to_string(r.day - day) : std::string("-"));
        }
        if (ours != line) differ(line, ours);
    }
}

TEST_P(Golden, AdvanceByPeriods) {
    const auto lines = golden_lines("advance.txt");
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string name, date, period, code, eom, expected;
        in >> name >> date >> period >> code >> eom >> expected;
        MarketCalendar& m = cal(name);
        DayResult r;
        if (code == "-") {
            r = add_working(*m.count, day_of(date), std::stoll(period));
        } else {
            Period p;
            std::string reason;
            ASSERT_TRUE(parse_period(period, p, reason)) << line;
            r = add_period(m, day_of(date), p, convention_of(code), eom == "eom");
        }
        if (text_of(r) != expected) differ(line, text_of(r));
    }
}

TEST_P(Golden, Schedules) {
    const auto lines = golden_lines("schedule.txt");
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(" : ");
        ASSERT_NE(colon, std::string::npos) << line;
        std::istringstream in(line.substr(0, colon));
        std::string name, from, to, every, direction, first, ntl, conv, end_conv, eom;
        in >> name >> from >> to >> every >> direction >> first >> ntl >> conv >> end_conv >> eom;
        ScheduleRequest rq;
        rq.from = day_of(from);
        rq.to = day_of(to);
        std::string reason;
        ASSERT_TRUE(parse_period(every, rq.every, reason)) << line;
        rq.direction = direction == "b" ? Direction::BACKWARD : Direction::FORWARD;
        if (first != "-") rq.first = day_of(first);
        if (ntl != "-") rq.next_to_last = day_of(ntl);
        rq.convention = convention_of(conv);
        rq.end_convention = convention_of(end_conv);
        rq.end_of_month = eom == "eom";
        const ScheduleResult r = make_schedule(cal(name), rq);
        std::string ours;
        if (r.status != ScheduleStatus::OK) {
            ours = "! " + std::string(schedule_field_name(r.fault.field));
        } else {
            for (const ScheduleDate& d : r.dates) {
                if (!ours.empty()) ours += ' ';
                if (d.kind != PeriodKind::START) ours += d.kind == PeriodKind::REGULAR ? 'R' : 'S';
                ours += text_of(d.date);
            }
        }
        if (ours != line.substr(colon + 3))
            differ(line, ours + (r.status != ScheduleStatus::OK ? " (" + r.fault.reason + ")" : ""));
    }
}

INSTANTIATE_TEST_SUITE_P(Markets, Golden, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Tables" : "Count"; });

}  // namespace
