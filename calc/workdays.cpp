// workdays.cpp - the wide day count, answered from a bit index.
//
// The index of a calendar holds a bit per day of its range (1 = working
// day), in 64-byte lines of 384 days that carry the working days before the
// line and before each of its six words.  Beside them, small enough to stay
// in the core's own cache for several calendars (some 40 KB each): a select
// table giving the line of every 256th working day in 16 bits, and the
// lines' ranks again as a 32-bit base every 128 lines plus a 16-bit rise.
// A count is then a rank (working days before a day: one line read and a
// popcount) and a select (a working day's ordinal back to its day: the
// select table, then mostly the one line of the result, fetched early from
// the start line's rank in the small tables).  Landing AFTER or BEFORE
// takes the nearest working day in the day's own word, and a count only
// when that word holds none.  A second bitmap marks the days on which a
// holiday is observed, with the holiday names of each such day, for
// check_day, which reads it beside the line.  About 1.6 MB for 1583-9999
// (0.6 MB of it for the counts).
//
// The hot paths do not branch on what is as good as random in a batch
// (whether a day works, the sign of a between); they branch only on the
// rare (a holiday, a landing word without working days).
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

// The index goes by cache lines of 384 days: six words of working-day bits,
// the working days before the line and before each of its words.  A rank
// reads one line; a select reads the select table (small enough to stay
// cached) and then, mostly, the one line of its result.
constexpr int LINE_WORDS = 6;
constexpr int LINE_DAYS = 64 * LINE_WORDS;
// The select table samples every 256th working day: fewer than a line of a
// calendar with five working days a week holds (about 270), so the line of
// an ordinal is the sampled line or the next.
constexpr int SELECT_SHIFT = 8;

// One line of the index.
struct alignas(64) IndexLine {
    std::uint64_t working[LINE_WORDS];     // bit i of word j: day first_day + 384 * line + 64 * j + i works
    std::uint32_t rank;                    // working days before the line
    // [0]: the working days of the line [0:384]; [j > 0]: those before word j [0:320].
    std::uint16_t word_rank[LINE_WORDS];
};
static_assert(sizeof(IndexLine) == 64);

// The ranks of the lines again, small enough to stay in the core's own
// cache beside the select table: a 32-bit base every 128 lines and a 16-bit
// rise from it per line (128 lines hold at most 128 * 384 = 49,152 days).
constexpr int RANK_BASE_SHIFT = 7;
// Line numbers fit the select table's 16 bits: 1583-9999 is some 8,010 lines.
constexpr std::size_t MAX_LINES = 65536;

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
    std::uint32_t total = 0;                  // working days of the whole range
    std::vector<IndexLine> lines;             // the days, then lines up to the day after the last and one more
    std::int64_t total_less_one = 0;          // total - 1, or 0 without working days
    std::vector<std::uint16_t> select_line;   // select_line[j]: the line holding working day 256 * j
    std::vector<std::uint32_t> rank_base;     // rank_base[l >> 7] + rank_rise[l]: lines[l].rank
    std::vector<std::uint16_t> rank_rise;
    std::vector<std::uint64_t> holiday_bits;  // a word per 64 days: a holiday is observed on the day
    std::vector<std::uint32_t> holiday_rank;  // per word: days with a holiday before it
    std::vector<std::uint32_t> holiday_names;  // by holiday day ordinal: index in names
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

// Working days of the line before its word j.
[[gnu::always_inline]] inline std::uint32_t before_word(const IndexLine& line, int j) {
    return line.word_rank[j] & (0u - static_cast<unsigned>(j != 0));  // no branch: j is as good as random
}

// Working days before day offset `off` [0:days] of the range.
[[gnu::always_inline]] inline std::uint32_t rank(const WorkdayIndexData& d, std::int64_t off) {
    const auto u = static_cast<std::uint32_t>(off);  // [0:days]: unsigned division is cheaper
    const IndexLine& line = d.lines[u / LINE_DAYS];
    const auto in_line = static_cast<int>(u % LINE_DAYS);
    const int j = in_line >> 6;
    return line.rank + before_word(line, j) +
           static_cast<std::uint32_t>(bit_count(line.working[j] & ((1ULL << (in_line & 63)) - 1)));
}

// Working days before line l, from the small tables.
[[gnu::always_inline]] inline std::uint32_t line_rank(const WorkdayIndexData& d, std::size_t l) {
    return d.rank_base[l >> RANK_BASE_SHIFT] + d.rank_rise[l];
}

// The day of working day number `ordinal` (from 0; below total).
[[gnu::always_inline]] inline Days select(const WorkdayIndexData& d, std::uint32_t ordinal) {
    std::size_t l = d.select_line[ordinal >> SELECT_SHIFT];
    l += ordinal >= line_rank(d, l + 1);
    const IndexLine* line = &d.lines[l];
    std::uint32_t in_line = ordinal - line->rank;
    // Calendars with few working days: lines further on.
    while (in_line >= line->word_rank[0]) [[unlikely]] {
        line = &d.lines[++l];
        in_line = ordinal - line->rank;
    }
    // The word: the last whose rank is at most in_line (the ranks rise).
    static_assert(LINE_WORDS == 6);
    const int j = (line->word_rank[1] <= in_line) + (line->word_rank[2] <= in_line) +
                  (line->word_rank[3] <= in_line) + (line->word_rank[4] <= in_line) +
                  (line->word_rank[5] <= in_line);
    return d.first_day + static_cast<Days>(LINE_DAYS * l + 64 * j) +
           select_in_word(line->working[j], in_line - before_word(*line, j));
}

// add_working_days on the built index, n != 0: the result's ordinal is
// the working days up to the start, plus n, less one going forward and
// less the start itself going back.  The lines the result may lie in are
// fetched from the line's rank in the small rank tables (cached) while the
// start's line is read.
[[gnu::always_inline]] inline DayResult index_add_working(const WorkdayIndexData& d, Days start, std::int64_t n) {
    const auto off = static_cast<std::uint32_t>(start - d.first_day);
    const std::size_t l = off / LINE_DAYS;
    const std::int64_t near = std::clamp<std::int64_t>(line_rank(d, l) + n, 0, d.total_less_one);
    const std::size_t sampled = d.select_line[static_cast<std::size_t>(near) >> SELECT_SHIFT];
    __builtin_prefetch(&d.lines[sampled]);
    __builtin_prefetch(&d.lines[sampled + 1]);
    const IndexLine& line = d.lines[l];
    const auto in_line = static_cast<int>(off % LINE_DAYS);
    const std::uint64_t word = line.working[in_line >> 6];
    const int bit = in_line & 63;
    const std::int64_t upto =
        line.rank + before_word(line, in_line >> 6) + bit_count(word & (~0ULL >> (63 - bit)));  // working days <= start
    const std::int64_t less = static_cast<std::int64_t>(((word >> bit) & 1) | static_cast<std::uint64_t>(n > 0));
    const std::int64_t ordinal = upto + n - less;
    if (ordinal < 0 || ordinal >= d.total) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, static_cast<std::uint32_t>(ordinal))};
}

[[gnu::always_inline]] inline bool index_is_working(const WorkdayIndexData& d, Days day) {
    const auto off = static_cast<std::uint32_t>(day - d.first_day);
    const auto in_line = static_cast<int>(off % LINE_DAYS);
    return (d.lines[off / LINE_DAYS].working[in_line >> 6] >> (in_line & 63)) & 1;
}

[[gnu::always_inline]] inline DayResult index_nth_forward(const WorkdayIndexData& d, Days a, std::int64_t k) {
    const std::int64_t ordinal = rank(d, a - d.first_day) + k - 1;
    if (ordinal >= d.total) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, static_cast<std::uint32_t>(ordinal))};
}

[[gnu::always_inline]] inline DayResult index_nth_backward(const WorkdayIndexData& d, Days b, std::int64_t k) {
    const std::int64_t ordinal = static_cast<std::int64_t>(rank(d, b - d.first_day + 1)) - k;
    if (ordinal < 0) return {CountStatus::RESULT_OUTSIDE, 0};
    return {CountStatus::OK, select(d, static_cast<std::uint32_t>(ordinal))};
}

// add_calendar_days' landing on the built index, land AFTER or BEFORE: the
// nearest working day that way in the day's own word, whether the day works
// or not (no branch on it: it is as good as random); only when the word
// holds none, the count over the lines.
[[gnu::always_inline]] inline DayResult index_land(const WorkdayIndexData& d, Days day, Land land) {
    const auto off = static_cast<std::uint32_t>(day - d.first_day);
    const auto in_line = static_cast<int>(off % LINE_DAYS);
    const std::uint64_t word = d.lines[off / LINE_DAYS].working[in_line >> 6];
    const int bit = in_line & 63;
    const Days word_first = day - bit;
    if (land == Land::AFTER) {
        const std::uint64_t on_or_after = word & (~0ULL << bit);
        if (on_or_after != 0) [[likely]]
            return {CountStatus::OK, word_first + std::countr_zero(on_or_after)};
        return index_nth_forward(d, day, 1);
    }
    const std::uint64_t on_or_before = word & (~0ULL >> (63 - bit));
    if (on_or_before != 0) [[likely]]
        return {CountStatus::OK, word_first + 63 - std::countl_zero(on_or_before)};
    return index_nth_backward(d, day, 1);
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
    const std::int64_t days = static_cast<std::int64_t>(d.last_day) - d.first_day + 1;
    const auto word_count = static_cast<std::size_t>((days + 63) / 64);
    // Lines up to the one of the day after the last (whose rank is the
    // total), and one more for the select table's next rank.
    const auto line_count = static_cast<std::size_t>(days / LINE_DAYS + 2);
    static_assert((CIVIL_LAST_DAY - CIVIL_FIRST_DAY + 1) / LINE_DAYS + 2 <= MAX_LINES);
    std::vector<std::uint64_t> working(line_count * LINE_WORDS, 0);
    d.holiday_bits.assign(line_count * LINE_WORDS, 0);
    for (std::size_t w = 0; w < word_count; ++w) {
        const auto in_word =
            static_cast<int>(std::min<std::int64_t>(64, days - 64 * static_cast<std::int64_t>(w)));
        working[w] = d.pattern[weekday_of_day(d.first_day + 64 * static_cast<std::int64_t>(w))] & low_bits(in_word);
    }

    d.names.clear();
    for (const HolidayRule& rule : cal.rules) d.names.emplace_back(rule.name);
    std::unordered_map<std::string, std::uint32_t> shared;  // joined names of days with several holidays
    d.holiday_names.clear();
    for (int year = cal.first_year; year <= cal.last_year; ++year) {
        year_holidays(d, year, d.scratch);
        const YearHoliday* h = d.scratch.data();
        const YearHoliday* end = h + d.scratch.size();
        while (h != end) {
            const YearHoliday* same = h + 1;
            while (same != end && same->day == h->day) ++same;
            const std::int64_t off = h->day - d.first_day;
            const auto w = static_cast<std::size_t>(off >> 6);
            working[w] &= ~(1ULL << (off & 63));
            d.holiday_bits[w] |= 1ULL << (off & 63);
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
            d.holiday_names.push_back(name);
            h = same;
        }
    }

    d.lines.assign(line_count, IndexLine{});
    d.holiday_rank.assign(line_count * LINE_WORDS, 0);
    std::vector<std::uint32_t> sampled_lines;
    std::uint32_t count = 0, holidays = 0;
    for (std::size_t l = 0; l < line_count; ++l) {
        IndexLine& line = d.lines[l];
        line.rank = count;
        for (int j = 0; j < LINE_WORDS; ++j) {
            const std::size_t w = l * LINE_WORDS + static_cast<std::size_t>(j);
            line.working[j] = working[w];
            line.word_rank[j] = static_cast<std::uint16_t>(count - line.rank);
            d.holiday_rank[w] = holidays;
            count += static_cast<std::uint32_t>(bit_count(working[w]));
            holidays += static_cast<std::uint32_t>(bit_count(d.holiday_bits[w]));
        }
        line.word_rank[0] = static_cast<std::uint16_t>(count - line.rank);
        // Every sampled ordinal (a multiple of 256) among this line's working days.
        while ((static_cast<std::uint64_t>(sampled_lines.size()) << SELECT_SHIFT) < count)
            sampled_lines.push_back(static_cast<std::uint32_t>(l));
    }
    d.select_line.assign(sampled_lines.begin(), sampled_lines.end());
    if (d.select_line.empty()) d.select_line.push_back(0);
    d.rank_base.resize((line_count >> RANK_BASE_SHIFT) + 1);
    d.rank_rise.resize(line_count);
    for (std::size_t l = 0; l < line_count; ++l) {
        if ((l & ((1u << RANK_BASE_SHIFT) - 1)) == 0) d.rank_base[l >> RANK_BASE_SHIFT] = d.lines[l].rank;
        d.rank_rise[l] = static_cast<std::uint16_t>(d.lines[l].rank - d.rank_base[l >> RANK_BASE_SHIFT]);
    }
    d.total = count;
    d.total_less_one = count > 0 ? count - 1 : 0;
    d.built = true;
}

// Whether a count of n days from a day inside the calendar can stay inside.
inline bool count_in_reach(std::int64_t n) {
    return n <= CIVIL_LAST_DAY - CIVIL_FIRST_DAY && n >= CIVIL_FIRST_DAY - CIVIL_LAST_DAY;
}

inline bool inside(const WorkdayIndex& index, std::int64_t day) {
    return day >= index.first_day && day <= index.last_day;
}

// The data for a query: after enough queries without it, the whole index.
WorkdayIndexData& data_for_query_slow(WorkdayIndex& index) {
    WorkdayIndexData& d = data_of(index);
    if (!d.built && index.build_on_demand && 2 * d.years_laid_out > d.cal->last_year - d.cal->first_year + 1)
        build_index(d);
    return d;
}

inline WorkdayIndexData& data_for_query(WorkdayIndex& index) {
    if (index.data && index.data->built) [[likely]]
        return *index.data;
    return data_for_query_slow(index);
}

DayResult nth_forward(WorkdayIndexData& d, Days a, std::int64_t k) {
    return d.built ? index_nth_forward(d, a, k) : lazy_nth_forward(d, a, k);
}

DayResult nth_backward(WorkdayIndexData& d, Days b, std::int64_t k) {
    return d.built ? index_nth_backward(d, b, k) : lazy_nth_backward(d, b, k);
}

}  // namespace

// ---------------------------------------------------------------- the queries

void workday_index_build(WorkdayIndex& index) {
    WorkdayIndexData& d = data_of(index);
    if (!d.built) build_index(d);
}

bool workday_index_built(const WorkdayIndex& index) { return index.data && index.data->built; }

FAST_QUERY DayResult add_working_days(WorkdayIndex& index, Days start, std::int64_t n) {
    if (!inside(index, start)) return {CountStatus::START_OUTSIDE, 0};
    if (!count_in_reach(n)) return {CountStatus::RESULT_OUTSIDE, 0};
    if (n == 0) return {CountStatus::OK, start};
    WorkdayIndexData& d = data_for_query(index);
    if (d.built) return index_add_working(d, start, n);
    if (n > 0) {
        if (start == index.last_day) return {CountStatus::RESULT_OUTSIDE, 0};
        return nth_forward(d, start + 1, n);
    }
    if (start == index.first_day) return {CountStatus::RESULT_OUTSIDE, 0};
    return nth_backward(d, start - 1, -n);
}

FAST_QUERY DayResult add_calendar_days(WorkdayIndex& index, Days start, std::int64_t n, Land land) {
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

FAST_QUERY CountResult working_days_between(WorkdayIndex& index, Days from, Days to) {
    if (!inside(index, from) || !inside(index, to)) return {CountStatus::START_OUTSIDE, 0};
    if (from == to) return {CountStatus::OK, 0};
    WorkdayIndexData& d = data_for_query(index);
    if (d.built) {
        const std::int64_t f = from - d.first_day, t = to - d.first_day;
        // to > from: the days after from up to to; else from to up to before
        // from.  No branch: the sign is as good as random.
        const std::int64_t after = to > from;
        return {CountStatus::OK, static_cast<std::int64_t>(rank(d, t + after)) - rank(d, f + after)};
    }
    if (to > from) return {CountStatus::OK, lazy_working_between(d, from + 1, to)};
    return {CountStatus::OK, -lazy_working_between(d, to, from - 1)};
}

FAST_QUERY DayCheck check_day(WorkdayIndex& index, Days day) {
    if (!inside(index, day)) return {CountStatus::START_OUTSIDE, DayKind::WORKING, {}};
    WorkdayIndexData& d = data_for_query(index);
    if (d.built) {
        const std::int64_t off = day - d.first_day;
        const auto w = static_cast<std::size_t>(off >> 6);
        const std::uint64_t bit = 1ULL << (off & 63);
        // Both bits read at once and no branch on whether the day works (as
        // good as random); holidays, a few days a year, branch off.
        const std::uint64_t holiday = d.holiday_bits[w];
        if (!(holiday & bit)) [[likely]] {
            static_assert(static_cast<int>(DayKind::WORKING) == 0 && static_cast<int>(DayKind::WEEKEND) == 1);
            return {CountStatus::OK, static_cast<DayKind>(!index_is_working(d, day)), {}};
        }
        const std::uint32_t ordinal =
            d.holiday_rank[w] + static_cast<std::uint32_t>(bit_count(holiday & (bit - 1)));
        return {CountStatus::OK, DayKind::HOLIDAY, d.names[d.holiday_names[ordinal]]};
    }
    year_holidays(d, civil_from_days(day).year, d.scratch);
    const auto same = std::equal_range(d.scratch.begin(), d.scratch.end(), YearHoliday{day, 0},
                                       [](const YearHoliday& a, const YearHoliday& b) { return a.day < b.day; });
    if (same.first != same.second)
        return {CountStatus::OK, DayKind::HOLIDAY, joined_names(*d.cal, &*same.first, &*same.first + (same.second - same.first))};
    return {CountStatus::OK, is_weekend(d, day) ? DayKind::WEEKEND : DayKind::WORKING, {}};
}
