// workdays.cpp - the wide day count, answered from an index of holidays.
//
// A calendar's working days are its weekdays (the days of the week that are
// no weekend day) less the weekdays on which a holiday is observed.  The
// weekdays before a day are arithmetic; so the index keeps only the
// holidays, some ten a year: the weekday ordinals of the weekday holidays
// (weekdays before them, from the calendar's first day), in buckets of 256
// ordinals, as where each bucket starts in the list and a byte per holiday.
// The working days before a day are its weekday ordinal less the holidays
// before it: one bucket read, its bytes compared at once.  Back from the
// ordinal r of a working day to its day: a select table gives the bucket
// in which working day 128 * j lies; r lies in that bucket or the next,
// and in its bucket, working day r is weekday r + k, where k counts the
// bucket's holidays i (from 0) whose byte less i is at most r.  A second
// list holds the weekend days with a holiday, by their weekend ordinals,
// for check_day.  For a calendar of ten holidays a year over 1583-9999 the
// counts read some 150 KB, so that several calendars stay in the core's own
// cache, and a query costs a hundred-odd instructions.
//
// The hot paths do not branch on what is as good as random in a batch
// (whether a day works, the sign of a between); they branch only on the
// rare (a holiday where a landing or check_day falls, a bucket of more than
// 16 holidays).
//
// Until the index is built, a query is answered a year at a time: the
// holidays of the years at its two ends are laid out as bit masks, and the
// working days of the whole years between come from a per-year count kept
// as it is computed.  The holidays of the rules of a fixed date or an nth
// weekday repeat in years of the same kind (periodic_memo): one count of
// 100,000 working days (about 380 years) costs some 20 us in a built-in
// calendar and some 60 us with Easter rules, against about 1 to 2 ms for
// the whole index.  Once the queries answered that way have laid out about
// half as many years as the index has, the whole index is built (unless
// WorkdayIndex::build_on_demand is false).
//
// State: everything lives in the WorkdayIndexData of its WorkdayIndex.
#include "workdays.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


// The queries are built twice on x86-64: with the popcount instruction,
// which every processor of the last fifteen years has and which halves
// their arithmetic, and without it; the loader picks one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__POPCNT__)
#define FAST_QUERY __attribute__((target_clones("popcnt", "default")))
#else
#define FAST_QUERY
#endif

namespace {

// A holiday observed on a day of the year laid out.
struct YearHoliday {
    Days day;
    int rule;  // index in WorkCalendar::rules
};

// The periodic rules' holidays of one kind of year, days counted from its
// January 1.
struct YearMemo {
    bool known = false;
    std::vector<YearHoliday> days;  // by day, then by rule
    int count = 0;                  // the year's working days with the periodic rules alone
};
// Kinds of year: the weekday of January 1, and whether the year before, the
// year and the year after are leap years.
constexpr int MEMO_KINDS = 7 * 8;

// The days of one year (clipped to the calendar), working days as bits.
struct YearMask {
    Days first = 0;          // its first day inside the calendar
    Days last = -1;          // its last day inside the calendar
    std::uint64_t bits[6];   // bit i of word j: day first + 64 * j + i; 6 * 64 >= 366
};

// The index's lists: ascending numbers below a limit (a number may repeat),
// in buckets of 256 numbers; per bucket where its numbers start in the
// list, per number its low byte.  A bucket of at most PROBE_WIDTH numbers
// (of a calendar with fewer than 16 holidays in some 256 weekdays) is
// compared in one go.
constexpr int BUCKET_SHIFT = 8;
constexpr std::uint32_t PROBE_WIDTH = 16;
// The select table samples every 128th working day.
constexpr int SELECT_SHIFT = 7;
// Its 16-bit bucket numbers reach every bucket of a range without weekends.
static_assert((CIVIL_LAST_DAY - CIVIL_FIRST_DAY + 1) / (1 << BUCKET_SHIFT) + 4 < 65536);

struct NumberSet {
    const std::uint32_t* start = nullptr;  // start[b]: the numbers below 256 * b; up to the limit's bucket and three more
    const std::uint8_t* low = nullptr;     // the numbers' low bytes, then PROBE_WIDTH bytes of padding
    std::vector<std::uint32_t> starts;     // what they point to
    std::vector<std::uint8_t> lows;
};

// A number looked for in a list: how many are below it, and whether it is
// there (then the first of it is number `less` of the list).
struct Probe {
    std::uint32_t less;
    bool equal;
};

// A whole year of days lies within the first and the last day of a rule's
// own year when its raw day is at least this far from both ends: observing
// moves a holiday by at most six days (a weekend of six days).
constexpr int OBSERVE_REACH = 6;

// Set bits of x.  Without the processor's popcount instruction in the
// target (x86-64 before -mpopcnt), std::popcount calls a library routine
// that costs more than this whole sum.
[[gnu::always_inline]] inline int bit_count(std::uint64_t x) { return __builtin_popcountll(x); }

// Position [0:7] of the r-th set bit in a byte, 0-based; 8 when none.
constexpr std::array<std::array<std::uint8_t, 8>, 256> make_byte_select() {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (auto& slot : table[b]) slot = 8;
        for (int i = 0; i < 8; ++i)
            if ((b >> i) & 1) table[b][r++] = static_cast<std::uint8_t>(i);
    }
    return table;
}
constexpr auto BYTE_SELECT = make_byte_select();

// Position of the r-th (0-based) set bit of x; x has more than r set bits.
#if defined(__x86_64__) && defined(__GNUC__)
// The processor's bit-deposit instruction picks the r-th set bit in a few
// cycles where it is fast (Intel processors that have it, AMD from Zen 3 on);
// elsewhere (AMD before Zen 3 microcodes it, at up to 300 cycles) the bytes
// are counted instead.  Decided once, at start.
[[gnu::target("bmi2")]] [[gnu::noinline]] int select_by_deposit(std::uint64_t x, unsigned r) {
    return __builtin_ctzll(__builtin_ia32_pdep_di(1ULL << r, x));
}

bool deposit_is_fast() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("bmi2")) return false;
    if (__builtin_cpu_is("intel")) return true;
    if (!__builtin_cpu_is("amd")) return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __asm__("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(1), "c"(0));
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);  // base family 0xF plus the extended one
    return family >= 0x19;                                              // Zen 3 and later
}

#endif

}  // namespace

#if defined(__x86_64__) && defined(__GNUC__)
bool workdays_bit_deposit = deposit_is_fast();
#else
bool workdays_bit_deposit = false;
#endif

namespace {

[[gnu::always_inline]] inline int select_in_word(std::uint64_t x, unsigned r) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (workdays_bit_deposit) [[likely]]
        return select_by_deposit(x, r);
#endif
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    // Set bits per byte, then per byte the set bits up to and including it.
    std::uint64_t s = x - ((x >> 1) & 0x5555555555555555ULL);
    s = (s & 0x3333333333333333ULL) + ((s >> 2) & 0x3333333333333333ULL);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    const std::uint64_t upto = s * ONES;  // each byte at most 64: no carries
    // High bit of each byte whose running count exceeds r (no borrows: every
    // byte is at least 0x80 before the subtraction, r + 1 at most 64).
    const std::uint64_t above = ((upto | HIGHS) - (r + 1) * ONES) & HIGHS;
    const int byte = std::countr_zero(above) >> 3;
    const unsigned before = byte == 0 ? 0 : static_cast<unsigned>((upto >> (8 * byte - 8)) & 0xFF);
    return 8 * byte + BYTE_SELECT[(x >> (8 * byte)) & 0xFF][r - before];
}

// Bits of the days before position `bits` of a word.
inline std::uint64_t low_bits(int bits) { return bits >= 64 ? ~0ULL : (1ULL << bits) - 1; }

// A day fed to the year functions: first day of `year`.
inline Days year_first_day(int year) { return days_from_civil(year, 1, 1); }

}  // namespace

struct WorkdayIndexData {
    const WorkCalendar* cal = nullptr;
    Days first_day = 0, last_day = 0;
    WeekdayMask weekend = 0;
    // pattern[w]: the working-weekday bits of 64 days from a day of weekday w.
    std::uint64_t pattern[7] = {};
    int weekdays_per_week = 0;        // [0:7] days that are no weekend day
    int weekdays_before[8] = {};      // among the first k weekdays from Sunday
    std::vector<std::uint8_t> may_leave;  // per rule: its day may lie outside its own year

    // Laid out a year at a time, before the index is built.
    std::vector<std::int16_t> year_count;  // working days of each year; -1 until computed
    std::vector<YearHoliday> scratch;
    std::vector<YearHoliday> memo_scratch;
    std::vector<std::uint8_t> periodic;  // per rule: a fixed date or an nth weekday
    bool any_other = false;              // a rule of Easter or of one day
    // Memos of the periodic rules' holidays (periodic_memo): for each set of
    // rules in force, one per kind of year.
    std::vector<std::uint64_t> memo_rules;
    std::vector<std::vector<YearMemo>> memos;
    std::int64_t years_laid_out = 0;  // year layouts done for queries since the start

    // The whole index.
    bool built = false;
    std::uint32_t total = 0;          // working days of the whole range
    std::uint32_t weekdays = 0;       // weekdays of the whole range
    std::uint32_t weekdays_first = 0;  // weekdays from WEEK_BASE to the first day
    std::uint32_t weekdays_from_first[7] = {};  // weekdays_before[w] - weekdays_first, modulo 2^32
    std::uint64_t week_magic = 0;     // (q * week_magic) >> 40 is q / weekdays_per_week
    std::uint8_t nth_weekday[7] = {};  // the day of the week (from Sunday) of the k-th weekday of a week
    // [0]: the weekday ordinals of the weekdays with a holiday; [1]: the
    // weekend ordinals of the weekend days with a holiday.
    NumberSet holiday_lists[2];
    // select_bucket[c]: the last bucket of holiday_lists[0] whose first
    // weekday is no later than working day 128 * c.
    std::vector<std::uint16_t> select_bucket;
    std::vector<std::uint32_t> holiday_names[2];  // per entry of holiday_lists: index in names
    std::vector<std::string> names;            // the rules' names, then the joined names of shared days
};

WorkdayIndex::WorkdayIndex() = default;
WorkdayIndex::WorkdayIndex(const WorkCalendar& cal)
    : calendar(&cal), first_day(calendar_first_day(cal)), last_day(calendar_last_day(cal)) {}
WorkdayIndex::WorkdayIndex(WorkdayIndex&&) noexcept = default;
WorkdayIndex& WorkdayIndex::operator=(WorkdayIndex&&) noexcept = default;
WorkdayIndex::~WorkdayIndex() = default;

namespace {

// A day before every calendar's first day, on a Sunday, for weekday counts.
constexpr Days WEEK_BASE = CIVIL_FIRST_DAY - 7 - weekday_of_day(CIVIL_FIRST_DAY - 7);
static_assert(weekday_of_day(WEEK_BASE) == 0);
static_assert(static_cast<std::int64_t>(CIVIL_LAST_DAY) + 1 - WEEK_BASE < (1LL << 32) / 3);

// Cumulative days before each month of a common year.
constexpr int DAYS_BEFORE_MONTH[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Whether the rule's observed day can lie outside the year it is given for.
bool rule_may_leave_year(const HolidayRule& rule) {
    if (rule.kind != RuleKind::EASTER && (rule.month < 1 || rule.month > 12)) return true;
    int lo = 0, hi = 0;  // day of the year [0:365] of the raw day, before the offset
    const int month_start = rule.kind == RuleKind::EASTER ? 0 : DAYS_BEFORE_MONTH[rule.month - 1];
    switch (rule.kind) {
        case RuleKind::FIXED_DATE:
        case RuleKind::ONE_DAY:
            lo = month_start + rule.day - 1;
            hi = lo + 1;  // a leap day before it
            break;
        case RuleKind::NTH_WEEKDAY:
            if (rule.nth < 0) {
                lo = DAYS_BEFORE_MONTH[rule.month] - 7;  // the last seven days
            } else {
                lo = month_start + 7 * (rule.nth - 1);
            }
            hi = lo + 7;
            break;
        case RuleKind::EASTER:
            lo = 80;   // March 22 of a common year
            hi = 115;  // April 25 of a leap year
            break;
    }
    return lo + rule.offset - OBSERVE_REACH < 0 || hi + rule.offset + OBSERVE_REACH > 364;
}

WorkdayIndexData& data_of(WorkdayIndex& index) {
    if (index.data) return *index.data;
    index.data = std::make_unique<WorkdayIndexData>();
    WorkdayIndexData& d = *index.data;
    const WorkCalendar& cal = *index.calendar;
    d.cal = &cal;
    d.first_day = index.first_day;
    d.last_day = index.last_day;
    d.weekend = cal.weekend & ALL_WEEKDAYS;
    for (int w = 0; w < 7; ++w) {
        d.weekdays_before[w + 1] = d.weekdays_before[w] + !((d.weekend >> w) & 1);
        std::uint64_t bits = 0;
        for (int i = 0; i < 64; ++i)
            if (!((d.weekend >> ((w + i) % 7)) & 1)) bits |= 1ULL << i;
        d.pattern[w] = bits;
    }
    d.weekdays_per_week = d.weekdays_before[7];
    d.may_leave.resize(cal.rules.size());
    d.periodic.resize(cal.rules.size());
    for (std::size_t r = 0; r < cal.rules.size(); ++r) {
        const HolidayRule& rule = cal.rules[r];
        d.may_leave[r] = rule_may_leave_year(rule);
        d.periodic[r] = rule.kind == RuleKind::FIXED_DATE || rule.kind == RuleKind::NTH_WEEKDAY;
        if (!d.periodic[r]) d.any_other = true;
    }
    d.year_count.assign(static_cast<std::size_t>(cal.last_year - cal.first_year + 1), -1);
    return d;
}

// Days of [WEEK_BASE, day) that are no weekend day.
inline std::int64_t weekdays_before(const WorkdayIndexData& d, Days day) {
    const std::int64_t off = static_cast<std::int64_t>(day) - WEEK_BASE;
    return off / 7 * d.weekdays_per_week + d.weekdays_before[off % 7];
}

inline bool is_weekend(const WorkdayIndexData& d, Days day) { return (d.weekend >> weekday_of_day(day)) & 1; }

// Appends the holidays that the rules chosen by `periodic` (rules of a
// fixed date or an nth weekday, or the others) observe on the days of
// `year` inside the calendar: observed_holidays without the names, trying
// the rules of the years before and after only where they can reach.
void rule_holidays(const WorkdayIndexData& d, int year, bool periodic, std::vector<YearHoliday>& out) {
    const WorkCalendar& cal = *d.cal;
    const Days first = std::max(year_first_day(year), d.first_day);
    const Days last = std::min(year_first_day(year + 1) - 1, d.last_day);
    for (int rule_year = year - 1; rule_year <= year + 1; ++rule_year) {
        if (rule_year < cal.first_year || rule_year > cal.last_year) continue;
        for (std::size_t r = 0; r < cal.rules.size(); ++r) {
            if ((rule_year != year && !d.may_leave[r]) || d.periodic[r] != periodic) continue;
            const HolidayRule& rule = cal.rules[r];
            Days day = 0;
            if (!rule_day(rule, rule_year, day)) continue;
            day = observed_day(day, rule.observe, cal.weekend);
            if (day >= first && day <= last) out.push_back({day, static_cast<int>(r)});
        }
    }
}

// Which memo of the periodic rules' holidays serves `year`, or -1 when
// none can: the rules of a fixed date or an nth weekday give the same days,
// counted from January 1, in every year with the same weekday of January 1
// and the same leap years before, at and after it, as long as each rule is
// in force in all three years or in none, and all three lie in the calendar.
int periodic_memo(WorkdayIndexData& d, int year) {
    const WorkCalendar& cal = *d.cal;
    if (year - 1 < cal.first_year || year + 1 > cal.last_year || cal.rules.size() > 64) return -1;
    std::uint64_t in_force = 0;
    for (std::size_t r = 0; r < cal.rules.size(); ++r) {
        if (!d.periodic[r]) continue;
        const HolidayRule& rule = cal.rules[r];
        if (rule.from <= year - 1 && rule.to >= year + 1)
            in_force |= 1ULL << r;
        else if (!(rule.to < year - 1 || rule.from > year + 1))
            return -1;  // comes into force or goes out of it around this year
    }
    std::size_t set = 0;
    while (set < d.memo_rules.size() && d.memo_rules[set] != in_force) ++set;
    if (set == d.memo_rules.size()) {
        d.memo_rules.push_back(in_force);
        d.memos.emplace_back(MEMO_KINDS);
    }
    const int kind = weekday_of_day(year_first_day(year)) * 8 + gregorian_leap(year - 1) * 4 +
                     gregorian_leap(year) * 2 + gregorian_leap(year + 1);
    return static_cast<int>(set) * MEMO_KINDS + kind;
}

// Sorts holidays by day, then by rule: a handful of entries, nearly in
// order.
void sort_holidays(std::vector<YearHoliday>& out) {
    for (std::size_t i = 1; i < out.size(); ++i) {
        const YearHoliday h = out[i];
        std::size_t j = i;
        for (; j > 0 && (out[j - 1].day > h.day || (out[j - 1].day == h.day && out[j - 1].rule > h.rule)); --j)
            out[j] = out[j - 1];
        out[j] = h;
    }
}

// Days of `year` from `first` to `last` that are no weekend day.
inline int weekdays_between(const WorkdayIndexData& d, Days first, Days last) {
    return static_cast<int>(weekdays_before(d, last + 1) - weekdays_before(d, first));
}

// The memo `memo` (from periodic_memo for `year`), filled if it is new.
YearMemo& memo_for(WorkdayIndexData& d, int memo, int year) {
    YearMemo& m = d.memos[static_cast<std::size_t>(memo / MEMO_KINDS)][static_cast<std::size_t>(memo % MEMO_KINDS)];
    if (m.known) return m;
    const Days jan1 = year_first_day(year);
    std::vector<YearHoliday>& list = d.memo_scratch;
    list.clear();
    rule_holidays(d, year, true, list);
    sort_holidays(list);
    m.count = weekdays_between(d, jan1, year_first_day(year + 1) - 1);
    Days previous = jan1 - 1;
    for (const YearHoliday& h : list) {
        if (h.day != previous && !is_weekend(d, h.day)) --m.count;
        previous = h.day;
        m.days.push_back({h.day - jan1, h.rule});
    }
    m.known = true;
    return m;
}

// The holidays observed on the days of `year` inside the calendar, by day
// and then by rule.
void year_holidays(WorkdayIndexData& d, int year, std::vector<YearHoliday>& out) {
    out.clear();
    const int memo = periodic_memo(d, year);
    if (memo < 0) {
        rule_holidays(d, year, true, out);
    } else {
        const Days jan1 = year_first_day(year);
        for (const YearHoliday& h : memo_for(d, memo, year).days) out.push_back({h.day + jan1, h.rule});
    }
    if (d.any_other) rule_holidays(d, year, false, out);
    sort_holidays(out);
}

// The working days of `year` (inside the calendar), counted once.
int year_working_days(WorkdayIndexData& d, int year) {
    std::int16_t& known = d.year_count[static_cast<std::size_t>(year - d.cal->first_year)];
    if (known >= 0) return known;
    ++d.years_laid_out;
    const int memo = periodic_memo(d, year);
    if (memo >= 0) {
        // The periodic rules' count, less the other rules' holidays on
        // working weekdays that no other holiday has taken.
        const YearMemo& m = memo_for(d, memo, year);
        int count = m.count;
        if (d.any_other) {
            const Days jan1 = year_first_day(year);
            d.scratch.clear();
            rule_holidays(d, year, false, d.scratch);
            for (std::size_t i = 0; i < d.scratch.size(); ++i) {
                const Days day = d.scratch[i].day;
                if (is_weekend(d, day)) continue;
                bool taken = false;
                for (const YearHoliday& p : m.days) taken |= p.day == day - jan1;
                for (std::size_t j = 0; j < i; ++j) taken |= d.scratch[j].day == day;
                count -= !taken;
            }
        }
        return known = static_cast<std::int16_t>(count);
    }
    const Days first = std::max(year_first_day(year), d.first_day);
    const Days last = std::min(year_first_day(year + 1) - 1, d.last_day);
    year_holidays(d, year, d.scratch);
    int count = weekdays_between(d, first, last);
    Days previous = first - 1;
    for (const YearHoliday& h : d.scratch) {
        if (h.day != previous && !is_weekend(d, h.day)) --count;
        previous = h.day;
    }
    return known = static_cast<std::int16_t>(count);
}

// The working days of `year` as bits.
void year_mask(WorkdayIndexData& d, int year, YearMask& m) {
    m.first = std::max(year_first_day(year), d.first_day);
    m.last = std::min(year_first_day(year + 1) - 1, d.last_day);
    const int w0 = weekday_of_day(m.first);
    for (int j = 0; j < 6; ++j) m.bits[j] = d.pattern[(w0 + 64 * j) % 7];
    const int days = m.last - m.first + 1;
    for (int j = 0; j < 6; ++j) {
        const int in_word = std::clamp(days - 64 * j, 0, 64);
        m.bits[j] &= low_bits(in_word);
    }
    year_holidays(d, year, d.scratch);
    ++d.years_laid_out;
    for (const YearHoliday& h : d.scratch) {
        const int off = h.day - m.first;
        m.bits[off >> 6] &= ~(1ULL << (off & 63));
    }
}

// Working days of the mask's days from a to b (both inside it; none when a > b).
std::int64_t mask_count(const YearMask& m, Days a, Days b) {
    if (a > b) return 0;
    const int lo = a - m.first, hi = b - m.first + 1;  // [lo, hi)
    std::int64_t count = 0;
    for (int j = lo >> 6; j <= (hi - 1) >> 6; ++j) {
        std::uint64_t bits = m.bits[j];
        if (j == lo >> 6) bits &= ~low_bits(lo & 63);
        if (j == (hi - 1) >> 6) bits &= low_bits(hi - 64 * j);
        count += bit_count(bits);
    }
    return count;
}

// The k-th (k >= 1) working day of the mask on or after day a; the caller
// knows there are that many.
Days mask_nth_forward(const YearMask& m, Days a, std::int64_t k) {
    const int lo = a - m.first;
    for (int j = lo >> 6;; ++j) {
        std::uint64_t bits = m.bits[j];
        if (j == lo >> 6) bits &= ~low_bits(lo & 63);
        const int here = bit_count(bits);
        if (here >= k) return m.first + 64 * j + select_in_word(bits, static_cast<unsigned>(k - 1));
        k -= here;
    }
}

// The k-th (k >= 1) working day of the mask on or before day b; the caller
// knows there are that many.
Days mask_nth_backward(const YearMask& m, Days b, std::int64_t k) {
    const int hi = b - m.first + 1;
    for (int j = (hi - 1) >> 6;; --j) {
        std::uint64_t bits = m.bits[j];
        if (j == (hi - 1) >> 6) bits &= low_bits(hi - 64 * j);
        const int here = bit_count(bits);
        if (here >= k) return m.first + 64 * j + select_in_word(bits, static_cast<unsigned>(here - k));
        k -= here;
    }
}

// ---------------------------------------------------------------- without the index

// The k-th (k >= 1) working day on or after day a (inside the calendar).
DayResult lazy_nth_forward(WorkdayIndexData& d, Days a, std::int64_t k) {
    int year = civil_from_days(a).year;
    YearMask m;
    year_mask(d, year, m);
    const std::int64_t here = mask_count(m, a, m.last);
    if (here >= k) return {CountStatus::OK, mask_nth_forward(m, a, k)};
    k -= here;
    for (++year; year <= d.cal->last_year; ++year) {
        const int count = year_working_days(d, year);
        if (count >= k) {
            year_mask(d, year, m);
            return {CountStatus::OK, mask_nth_forward(m, m.first, k)};
        }
        k -= count;
    }
    return {CountStatus::RESULT_OUTSIDE, 0};
}

// The k-th (k >= 1) working day on or before day b (inside the calendar).
DayResult lazy_nth_backward(WorkdayIndexData& d, Days b, std::int64_t k) {
    int year = civil_from_days(b).year;
    YearMask m;
    year_mask(d, year, m);
    const std::int64_t here = mask_count(m, m.first, b);
    if (here >= k) return {CountStatus::OK, mask_nth_backward(m, b, k)};
    k -= here;
    for (--year; year >= d.cal->first_year; --year) {
        const int count = year_working_days(d, year);
        if (count >= k) {
            year_mask(d, year, m);
            return {CountStatus::OK, mask_nth_backward(m, m.last, k)};
        }
        k -= count;
    }
    return {CountStatus::RESULT_OUTSIDE, 0};
}

// Working days from a to b, both inside the calendar (0 when a > b).
std::int64_t lazy_working_between(WorkdayIndexData& d, Days a, Days b) {
    if (a > b) return 0;
    const int first_year = civil_from_days(a).year;
    const int last_year = civil_from_days(b).year;
    YearMask m;
    year_mask(d, first_year, m);
    if (first_year == last_year) return mask_count(m, a, b);
    std::int64_t count = mask_count(m, a, m.last);
    for (int year = first_year + 1; year < last_year; ++year) count += year_working_days(d, year);
    year_mask(d, last_year, m);
    return count + mask_count(m, m.first, b);
}

bool lazy_is_working(WorkdayIndexData& d, Days day) {
    if (is_weekend(d, day)) return false;
    year_holidays(d, civil_from_days(day).year, d.scratch);
    for (const YearHoliday& h : d.scratch)
        if (h.day == day) return false;
    return true;
}

// ---------------------------------------------------------------- the index

// The numbers of a bucket of more than PROBE_WIDTH.
[[gnu::noinline]] Probe probe_long(const NumberSet& s, std::uint32_t lo, std::uint32_t n, std::uint8_t key) {
    Probe p{lo, false};
    for (std::uint32_t i = lo; i < lo + n; ++i) {
        p.less += s.low[i] < key;
        p.equal |= s.low[i] == key;
    }
    return p;
}

#if defined(__SSE2__)
// The 16 bytes from a bucket's first, those past its n numbers masked off.
[[gnu::always_inline]] inline Probe probe_bytes(__m128i bytes, std::uint32_t lo, std::uint32_t n, std::uint8_t key) {
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    const unsigned in_bucket = (1u << n) - 1;
    // A byte is below the key when the key less it (saturating) is not zero.
    const auto not_below =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(keys, bytes), _mm_setzero_si128())));
    const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, keys)));
    // The bytes of the bucket rise: those below the key come first, and
    // when all are, the next bucket's may follow.
    const auto below = static_cast<std::uint32_t>(__builtin_ctz(not_below | 0x10000u));
    return {lo + std::min(below, n), (equal & in_bucket) != 0};
}

[[gnu::always_inline]] inline __m128i bytes_at(const NumberSet& s, std::uint32_t lo) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.low + lo));
}
#endif

// The bucket of x in a list: where its numbers start, how many they are.
struct Bucket {
    std::uint32_t lo, n;
};

[[gnu::always_inline]] inline Bucket bucket_of(const NumberSet& s, std::uint32_t x) {
    const std::uint32_t lo = s.start[x >> BUCKET_SHIFT];
    return {lo, s.start[(x >> BUCKET_SHIFT) + 1] - lo};
}

// The numbers of the list below x, and whether x is one of them.
[[gnu::always_inline]] inline Probe probe(const NumberSet& s, std::uint32_t x) {
    const auto [lo, n] = bucket_of(s, x);
    const auto key = static_cast<std::uint8_t>(x);
    if (n > PROBE_WIDTH) [[unlikely]]
        return probe_long(s, lo, n, key);
#if defined(__SSE2__)
    return probe_bytes(bytes_at(s, lo), lo, n, key);
#else
    return probe_long(s, lo, n, key);
#endif
}

// Where a day [first_day : last_day + 1] lies among the calendar's weekdays.
struct Place {
    std::uint32_t weekday;  // weekdays before it, from the first day
    std::uint32_t weekend;  // weekend days before it, from the first day
    bool weekend_day;
};

[[gnu::always_inline]] inline Place place(const WorkdayIndexData& d, Days day) {
    const auto off = static_cast<std::uint32_t>(day - WEEK_BASE);
    // off / 7 in one multiplication: exact for off below 2^32 / 3.
    const auto week = static_cast<std::uint32_t>((off * 613566757ULL) >> 32);
    const std::uint32_t in_week = off - 7 * week;
    const std::uint32_t weekday = week * d.weekdays_per_week + d.weekdays_from_first[in_week];
    return {weekday, static_cast<std::uint32_t>(day - d.first_day) - weekday, ((d.weekend >> in_week) & 1) != 0};
}

// The day of weekday ordinal p (below the weekdays of the range).
[[gnu::always_inline]] inline Days weekday_day(const WorkdayIndexData& d, std::uint32_t p) {
    const std::uint64_t q = static_cast<std::uint64_t>(p) + d.weekdays_first;
    const std::uint64_t week = (q * d.week_magic) >> 40;
    return WEEK_BASE + static_cast<Days>(7 * week) +
           d.nth_weekday[q - week * static_cast<std::uint64_t>(d.weekdays_per_week)];
}

// Working days before a day [first_day : last_day + 1].
[[gnu::always_inline]] inline std::uint32_t rank(const WorkdayIndexData& d, Days day) {
    const std::uint32_t weekday = place(d, day).weekday;
    return weekday - probe(d.holiday_lists[0], weekday).less;
}

// Working days before the first weekday of bucket b of the holidays.
[[gnu::always_inline]] inline std::uint32_t bucket_rank(const NumberSet& h, std::uint32_t b) {
    return (b << BUCKET_SHIFT) - h.start[b];
}

// The weekday of working day `in` [0:255] of a bucket of n holidays: in
// plus the holidays j (from 0) at or before it, those whose byte less j is
// at most in.
[[gnu::noinline]] std::uint32_t in_bucket_long(const NumberSet& h, std::uint32_t lo, std::uint32_t n, std::uint32_t in) {
    std::uint32_t k = 0;
    for (std::uint32_t j = 0; j < n; ++j) k += h.low[lo + j] - j <= in;
    return in + k;
}

[[gnu::always_inline]] inline std::uint32_t in_bucket(const NumberSet& h, std::uint32_t lo, std::uint32_t n, std::uint32_t in) {
    if (n > PROBE_WIDTH) [[unlikely]]
        return in_bucket_long(h, lo, n, in);
#if defined(__SSE2__)
    // The bytes rise by at least one a lane: less the lane, they still rise
    // and none wraps below zero.
    const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i less_lane = _mm_sub_epi8(bytes_at(h, lo), lanes);
    const auto above = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_subs_epu8(less_lane, _mm_set1_epi8(static_cast<char>(in))), _mm_setzero_si128())));
    const unsigned valid = (1u << n) - 1;
    return in + static_cast<std::uint32_t>(__builtin_ctz(~above | ~valid));
#else
    return in_bucket_long(h, lo, n, in);
#endif
}

// The day of working day number `ordinal` (from 0; below total): its
// bucket of holidays is the sampled one or the next (a bucket of 256
// weekdays holds at least 128 working days) but after crowded buckets.
[[gnu::always_inline]] inline Days select(const WorkdayIndexData& d, std::uint32_t ordinal) {
    const NumberSet& h = d.holiday_lists[0];
    std::uint32_t b = d.select_bucket[ordinal >> SELECT_SHIFT];
    const std::uint32_t next = bucket_rank(h, b + 1);
    if (bucket_rank(h, b + 2) <= ordinal) [[unlikely]] {
        while (bucket_rank(h, b + 1) <= ordinal) ++b;
    } else {
        b += next <= ordinal;
    }
    const std::uint32_t lo = h.start[b];
    const std::uint32_t weekday = in_bucket(h, lo, h.start[b + 1] - lo, ordinal - bucket_rank(h, b));
    return weekday_day(d, (b << BUCKET_SHIFT) + weekday);
}

// add_working_days on the built index, n != 0: the result's ordinal is
// the working days up to the start, plus n, less one going forward and
// less the start itself going back.
[[gnu::always_inline]] inline DayResult index_add_working(const WorkdayIndexData& d, Days start, std::int64_t n) {
    const Place at = place(d, start);
    const Probe h = probe(d.holiday_lists[0], at.weekday);
    const std::int64_t works = !at.weekend_day & !h.equal;
    const std::int64_t upto = static_cast<std::int64_t>(at.weekday) - h.less + works;  // working days <= start
    const std::int64_t ordinal = upto + n - (works | static_cast<std::int64_t>(n > 0));
    if (ordinal < 0 || ordinal >= d.total) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, static_cast<std::uint32_t>(ordinal))};
}

// Whether x is in the list.
[[gnu::always_inline]] inline bool holds(const NumberSet& s, std::uint32_t x) {
    const auto [lo, n] = bucket_of(s, x);
    const auto key = static_cast<std::uint8_t>(x);
    if (n > PROBE_WIDTH) [[unlikely]]
        return probe_long(s, lo, n, key).equal;
#if defined(__SSE2__)
    const auto equal = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes_at(s, lo), _mm_set1_epi8(static_cast<char>(key)))));
    return (equal & ((1u << n) - 1)) != 0;
#else
    return probe_long(s, lo, n, key).equal;
#endif
}

// The first working day from weekday `weekday` on, which is a holiday.
[[gnu::noinline]] DayResult land_after_holiday(const WorkdayIndexData& d, std::uint32_t weekday) {
    const std::uint32_t ordinal = weekday - probe(d.holiday_lists[0], weekday).less;  // working days before it
    if (ordinal >= d.total) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, ordinal)};
}

// The last working day up to weekday `weekday`, which is a holiday.
[[gnu::noinline]] DayResult land_before_holiday(const WorkdayIndexData& d, std::uint32_t weekday) {
    const std::uint32_t upto = weekday - probe(d.holiday_lists[0], weekday).less;  // working days up to it
    if (upto == 0) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, upto - 1)};
}

// add_calendar_days' landing on the built index, land AFTER or BEFORE: the
// first weekday from the day on (or the last up to it), unless a holiday
// is observed on it; then the count.
[[gnu::always_inline]] inline DayResult index_land(const WorkdayIndexData& d, Days day, Land land) {
    if (land == Land::AFTER) {
        const std::uint32_t weekday = place(d, day).weekday;  // of the day, or of the next weekday
        if (weekday >= d.weekdays) return {CountStatus::RESULT_OUTSIDE, 0};
        if (holds(d.holiday_lists[0], weekday)) [[unlikely]]
            return land_after_holiday(d, weekday);
        return {CountStatus::OK, weekday_day(d, weekday)};
    }
    const std::uint32_t after = place(d, day + 1).weekday;  // weekdays up to the day
    if (after == 0) return {CountStatus::RESULT_OUTSIDE, 0};
    if (holds(d.holiday_lists[0], after - 1)) [[unlikely]]
        return land_before_holiday(d, after - 1);
    return {CountStatus::OK, weekday_day(d, after - 1)};
}

// The list of `values` (ascending, all below `limit`).
void fill_numbers(NumberSet& s, const std::vector<std::uint32_t>& values, std::uint32_t limit) {
    // Past the limit's bucket, its end and the two buckets select looks at
    // after a sampled one.
    const std::size_t buckets = (limit >> BUCKET_SHIFT) + 4;
    s.starts.assign(buckets, 0);
    s.lows.assign(values.size() + PROBE_WIDTH, 0);
    std::size_t i = 0;
    for (std::size_t b = 0; b < buckets; ++b) {
        s.starts[b] = static_cast<std::uint32_t>(i);
        for (; i < values.size() && values[i] >> BUCKET_SHIFT == b; ++i) s.lows[i] = static_cast<std::uint8_t>(values[i]);
    }
    s.start = s.starts.data();
    s.low = s.lows.data();
}

// The joined names of the holidays of one day (in rule order, each name once).
std::string joined_names(const WorkCalendar& cal, const YearHoliday* first, const YearHoliday* end) {
    std::vector<std::string_view> named;
    std::string joined;
    for (const YearHoliday* h = first; h != end; ++h) {
        const std::string_view name = cal.rules[static_cast<std::size_t>(h->rule)].name;
        if (std::find(named.begin(), named.end(), name) != named.end()) continue;
        if (!named.empty()) joined += ", ";
        named.push_back(name);
        joined += name;
    }
    return joined;
}

void build_index(WorkdayIndexData& d) {
    const WorkCalendar& cal = *d.cal;
    d.weekdays_first = static_cast<std::uint32_t>(weekdays_before(d, d.first_day));
    for (int w = 0; w < 7; ++w)
        d.weekdays_from_first[w] = static_cast<std::uint32_t>(d.weekdays_before[w]) - d.weekdays_first;
    d.week_magic = d.weekdays_per_week > 0 ? (1ULL << 40) / static_cast<unsigned>(d.weekdays_per_week) + 1 : 0;
    for (int w = 0, k = 0; w < 7; ++w)
        if (!((d.weekend >> w) & 1)) d.nth_weekday[k++] = static_cast<std::uint8_t>(w);

    d.names.clear();
    for (const HolidayRule& rule : cal.rules) d.names.emplace_back(rule.name);
    std::unordered_map<std::string, std::uint32_t> shared;  // joined names of days with several holidays
    std::vector<std::uint32_t> weekday_list, weekend_list;
    d.holiday_names[0].clear();
    d.holiday_names[1].clear();
    for (int year = cal.first_year; year <= cal.last_year; ++year) {
        year_holidays(d, year, d.scratch);
        const YearHoliday* h = d.scratch.data();
        const YearHoliday* end = h + d.scratch.size();
        while (h != end) {
            const YearHoliday* same = h + 1;
            while (same != end && same->day == h->day) ++same;
            auto name = static_cast<std::uint32_t>(h->rule);
            if (same - h > 1) {
                std::string joined = joined_names(cal, h, same);
                if (joined != cal.rules[static_cast<std::size_t>(h->rule)].name) {
                    auto found = shared.find(joined);
                    if (found == shared.end()) {
                        found = shared.emplace(joined, static_cast<std::uint32_t>(d.names.size())).first;
                        d.names.push_back(std::move(joined));
                    }
                    name = found->second;
                }
            }
            const Place at = place(d, h->day);
            (at.weekend_day ? weekend_list : weekday_list).push_back(at.weekend_day ? at.weekend : at.weekday);
            d.holiday_names[at.weekend_day].push_back(name);
            h = same;
        }
    }
    const Place after_last = place(d, d.last_day + 1);
    d.weekdays = after_last.weekday;
    d.total = after_last.weekday - static_cast<std::uint32_t>(weekday_list.size());
    fill_numbers(d.holiday_lists[0], weekday_list, after_last.weekday);
    fill_numbers(d.holiday_lists[1], weekend_list, after_last.weekend);
    d.select_bucket.assign((d.total >> SELECT_SHIFT) + 1, 0);
    std::uint32_t b = 0;
    for (std::uint32_t c = 0; c < d.select_bucket.size(); ++c) {
        while (bucket_rank(d.holiday_lists[0], b + 1) <= c << SELECT_SHIFT) ++b;
        d.select_bucket[c] = static_cast<std::uint16_t>(b);
    }
    d.built = true;
}

// Whether a count of n days from a day inside the calendar can stay inside.
inline bool count_in_reach(std::int64_t n) {
    constexpr std::uint64_t SPAN = CIVIL_LAST_DAY - CIVIL_FIRST_DAY;
    return static_cast<std::uint64_t>(n) + SPAN <= 2 * SPAN;
}

inline bool inside(const WorkdayIndex& index, std::int64_t day) {
    return static_cast<std::uint64_t>(day - index.first_day) <=
           static_cast<std::uint64_t>(static_cast<std::int64_t>(index.last_day) - index.first_day);
}

// The same for a day of 32 bits: modulo 2^32, every day outside lies past
// the span.
[[gnu::always_inline]] inline bool inside(const WorkdayIndex& index, Days day) {
    return static_cast<std::uint32_t>(day) - static_cast<std::uint32_t>(index.first_day) <=
           static_cast<std::uint32_t>(index.last_day) - static_cast<std::uint32_t>(index.first_day);
}

// The data for a query: after enough queries without it, the whole index.
WorkdayIndexData& data_for_query_slow(WorkdayIndex& index) {
    WorkdayIndexData& d = data_of(index);
    if (!d.built && index.build_on_demand && 2 * d.years_laid_out > d.cal->last_year - d.cal->first_year + 1)
        build_index(d);
    return d;
}

// The whole index when it is built, else null.
[[gnu::always_inline]] inline const WorkdayIndexData* built_data(const WorkdayIndex& index) {
    const WorkdayIndexData* d = index.data.get();
    return d != nullptr && d->built ? d : nullptr;
}

inline WorkdayIndexData& data_for_query(WorkdayIndex& index) {
    if (built_data(index) != nullptr) [[likely]]
        return *index.data;
    return data_for_query_slow(index);
}

// The names of the holidays of a day that has some: x in list `list`.
[[gnu::noinline]] DayCheck holiday_check(const WorkdayIndexData& d, std::uint32_t list, std::uint32_t x) {
    const Probe h = probe(d.holiday_lists[list], x);
    return {CountStatus::OK, DayKind::HOLIDAY, d.names[d.holiday_names[list][h.less]]};
}

// check_day on the built index: one list or the other, no branch on which
// (as good as random); holidays, a few days a year, branch off.
[[gnu::always_inline]] inline DayCheck index_check(const WorkdayIndexData& d, Days day) {
    const Place at = place(d, day);
    const std::uint32_t list = at.weekend_day;
    const std::uint32_t x = at.weekday ^ ((at.weekday ^ at.weekend) & (0u - list));
    if (!holds(d.holiday_lists[list], x)) [[likely]] {
        static_assert(static_cast<int>(DayKind::WORKING) == 0 && static_cast<int>(DayKind::WEEKEND) == 1);
        return {CountStatus::OK, static_cast<DayKind>(list), {}};
    }
    return holiday_check(d, list, x);
}

// working_days_between on the built index, from != to: to > from, the days
// after from up to to; else from to up to before from.  No branch: the sign
// is as good as random.
[[gnu::always_inline]] inline std::int64_t index_between(const WorkdayIndexData& d, Days from, Days to) {
    const Days after = to > from;
    return static_cast<std::int64_t>(rank(d, to + after)) - rank(d, from + after);
}

// The queries in full: what the index does not answer at once.
[[gnu::noinline]] DayResult add_working_other(WorkdayIndex& index, Days start, std::int64_t n) {
    if (!inside(index, start)) return {CountStatus::START_OUTSIDE, 0};
    if (!count_in_reach(n)) return {CountStatus::RESULT_OUTSIDE, 0};
    if (n == 0) return {CountStatus::OK, start};
    WorkdayIndexData& d = data_for_query(index);
    if (d.built) return index_add_working(d, start, n);
    if (n > 0) {
        if (start == index.last_day) return {CountStatus::RESULT_OUTSIDE, 0};
        return lazy_nth_forward(d, start + 1, n);
    }
    if (start == index.first_day) return {CountStatus::RESULT_OUTSIDE, 0};
    return lazy_nth_backward(d, start - 1, -n);
}

[[gnu::noinline]] DayResult add_calendar_other(WorkdayIndex& index, Days start, std::int64_t n, Land land) {
    if (!inside(index, start)) return {CountStatus::START_OUTSIDE, 0};
    if (!count_in_reach(n)) return {CountStatus::RESULT_OUTSIDE, 0};
    const std::int64_t t = start + n;
    if (!inside(index, t)) return {CountStatus::RESULT_OUTSIDE, 0};
    const auto day = static_cast<Days>(t);
    if (land == Land::ANY) return {CountStatus::OK, day};
    WorkdayIndexData& d = data_for_query(index);
    if (d.built) return index_land(d, day, land);
    if (lazy_is_working(d, day)) return {CountStatus::OK, day};
    return land == Land::AFTER ? lazy_nth_forward(d, day, 1) : lazy_nth_backward(d, day, 1);
}

[[gnu::noinline]] CountResult between_other(WorkdayIndex& index, Days from, Days to) {
    if (!inside(index, from) || !inside(index, to)) return {CountStatus::START_OUTSIDE, 0};
    if (from == to) return {CountStatus::OK, 0};
    WorkdayIndexData& d = data_for_query(index);
    if (d.built) return {CountStatus::OK, index_between(d, from, to)};
    if (to > from) return {CountStatus::OK, lazy_working_between(d, from + 1, to)};
    return {CountStatus::OK, -lazy_working_between(d, to, from - 1)};
}

[[gnu::noinline]] DayCheck check_other(WorkdayIndex& index, Days day) {
    if (!inside(index, day)) return {CountStatus::START_OUTSIDE, DayKind::WORKING, {}};
    WorkdayIndexData& d = data_for_query(index);
    if (d.built) return index_check(d, day);
    year_holidays(d, civil_from_days(day).year, d.scratch);
    const auto same = std::equal_range(d.scratch.begin(), d.scratch.end(), YearHoliday{day, 0},
                                       [](const YearHoliday& a, const YearHoliday& b) { return a.day < b.day; });
    if (same.first != same.second)
        return {CountStatus::OK, DayKind::HOLIDAY, joined_names(*d.cal, &*same.first, &*same.first + (same.second - same.first))};
    return {CountStatus::OK, is_weekend(d, day) ? DayKind::WEEKEND : DayKind::WORKING, {}};
}

}  // namespace

// ---------------------------------------------------------------- the queries

void workday_index_build(WorkdayIndex& index) {
    WorkdayIndexData& d = data_of(index);
    if (!d.built) build_index(d);
}

bool workday_index_built(const WorkdayIndex& index) { return built_data(index) != nullptr; }

FAST_QUERY DayResult add_working_days(WorkdayIndex& index, Days start, std::int64_t n) {
    const WorkdayIndexData* d = built_data(index);
    if (d != nullptr && inside(index, start) && count_in_reach(n) && n != 0) [[likely]]
        return index_add_working(*d, start, n);
    return add_working_other(index, start, n);
}

FAST_QUERY DayResult add_calendar_days(WorkdayIndex& index, Days start, std::int64_t n, Land land) {
    const WorkdayIndexData* d = built_data(index);
    if (d != nullptr && inside(index, start) && count_in_reach(n)) [[likely]] {
        const std::int64_t t = start + n;
        if (inside(index, t)) [[likely]]
            return land == Land::ANY ? DayResult{CountStatus::OK, static_cast<Days>(t)}
                                     : index_land(*d, static_cast<Days>(t), land);
    }
    return add_calendar_other(index, start, n, land);
}

FAST_QUERY CountResult working_days_between(WorkdayIndex& index, Days from, Days to) {
    const WorkdayIndexData* d = built_data(index);
    if (d != nullptr && inside(index, from) && inside(index, to)) [[likely]]
        return {CountStatus::OK, index_between(*d, from, to)};
    return between_other(index, from, to);
}

FAST_QUERY DayCheck check_day(WorkdayIndex& index, Days day) {
    const WorkdayIndexData* d = built_data(index);
    if (d != nullptr && inside(index, day)) [[likely]]
        return index_check(*d, day);
    return check_other(index, day);
}
