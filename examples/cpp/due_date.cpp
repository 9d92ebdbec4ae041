// due_date.cpp - due dates and working days with the daycount library.
//
//   due_date [CALENDAR]     a calendar's name or the path of its file; by default "us"
#include <daycount/daycount.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

std::string text(sys_days d) {
    const year_month_day ymd{d};
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", int{ymd.year()}, unsigned{ymd.month()}, unsigned{ymd.day()});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const daycount::Calendar cal =
            daycount::Calendar::named(argc > 1 ? argv[1] : std::string(daycount::DEFAULT_CALENDAR));
        std::printf("calendar %s (%d-%d), library %s\n", cal.name().c_str(), cal.first_year(), cal.last_year(),
                    daycount::version());

        // One invoice: due 1 working day after December 23, 2027.
        std::printf("2027-12-23 + 1 working day: %s\n", text(cal.add(2027y / 12 / 23, 1)).c_str());
        std::printf("working days of February 2027: %lld\n",
                    static_cast<long long>(cal.between_inclusive(2027y / 2 / 1, 2027y / 2 / 28)));

        // A batch: invoices on the first of each month of 2027, due 30 working days later.
        std::vector<sys_days> issued;
        for (unsigned m = 1; m <= 12; ++m) issued.push_back(sys_days{2027y / month{m} / 1});
        const std::vector<std::int64_t> terms(issued.size(), 30);
        std::vector<sys_days> due(issued.size());
        cal.add(issued, terms, due);
        std::printf("due 30 working days after 2027-01-01 .. 2027-12-01: %s .. %s\n", text(due.front()).c_str(),
                    text(due.back()).c_str());

        // Working time: a help desk open 09:00-17:00 on the calendar's working
        // days in Chicago, answering within 8 working hours.
        const daycount::WorkingHours desk =
            daycount::WorkingHours::of(cal, {.openings = "09:00-17:00", .zone = "America/Chicago"});
        const sys_seconds ticket = desk.read_time_stamp("2027-01-15T15:00");
        std::printf("8 working hours from 2027-01-15T15:00 in Chicago: %s\n",
                    desk.time_stamp(desk.add(ticket, 8h)).c_str());

        const auto holidays = cal.holidays(2027, 2027);
        std::printf("holidays observed in 2027: %zu, the last %s %s\n", holidays.size(),
                    text(holidays.back().date).c_str(), holidays.back().name.c_str());

        // A fault: a date before the calendar's years.
        try {
            cal.add(1500y / 1 / 1, 1);
        } catch (const daycount::Error& e) {
            std::printf("refused: %s\n", e.what());
        }
    } catch (const daycount::Error& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    return 0;
}
