// own_names.cpp - a program with names of its own that the engine's layers
// use too: a global Calendar and Holiday, format_date, day_names and
// engine_clock, each defined here out of line, as a program written before
// it took up the library may well have them.  It links with the installed
// library, static or shared (consumer.cmake), and must then count with the
// library and use its own names side by side: a definition the library
// made in the global namespace would clash with one of these at link time
// ("multiple definition of Calendar::Calendar(Calendar const&)").
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "daycount/daycount.h"

// The program's own calendar: a name and its weekend.
struct Calendar {
    std::string name;
    int weekend_days;

    explicit Calendar(std::string n);
    Calendar(const Calendar& other);
    Calendar(Calendar&& other) noexcept;
    Calendar& operator=(const Calendar& other);
    ~Calendar();
};

Calendar::Calendar(std::string n) : name(std::move(n)), weekend_days(2) {}
Calendar::Calendar(const Calendar& other) = default;
Calendar::Calendar(Calendar&& other) noexcept = default;
Calendar& Calendar::operator=(const Calendar& other) = default;
Calendar::~Calendar() = default;

struct Holiday {
    int month, day;
    const char* name;

    Holiday(int m, int d, const char* n);
};

Holiday::Holiday(int m, int d, const char* n) : month(m), day(d), name(n) {}

// The program's own date writer, with the signature of the engine's
// (a day number and a buffer), writing something else.
void format_date(int day, char* out) { std::snprintf(out, 16, "day %d", day); }

extern const char day_names[7][10];
const char day_names[7][10] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::time_t fixed_clock() { return 0; }
std::time_t (*engine_clock)() = fixed_clock;

int main() {
    using namespace std::chrono;
    const Calendar mine("office");
    const Calendar copy = mine;
    const Holiday christmas(12, 25, "Christmas");
    char text[16];
    format_date(19716, text);
    std::printf("%s: %d weekend days; %s on %d-%d; %s; %s; clock %lld\n", copy.name.c_str(), copy.weekend_days,
                christmas.name, christmas.month, christmas.day, text, day_names[1],
                static_cast<long long>(engine_clock()));

    const daycount::Calendar fed = daycount::Calendar::named("fed");
    const year_month_day after{fed.add(sys_days{2027y / 12 / 23}, 1)};
    std::printf("fed: 2027-12-23 + 1 working day: %d-%02u-%02u\n", int{after.year()}, unsigned{after.month()},
                unsigned{after.day()});
    return 0;
}
