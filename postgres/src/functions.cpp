// functions.cpp - the SQL functions of the extension (sql/daycount--*.sql
// declares them), each a DAYCOUNT_FUNCTION over the counts of core.h.
//
// A body reads its arguments first (calls of the server), then counts in
// C++ (a block of its own, or one expression: nothing of the server inside
// but allocate()), then builds its answer from plain values (calls of the
// server again): see server.h.
#include <algorithm>
#include <unordered_map>

#include "server.h"

extern "C" {
PG_MODULE_MAGIC;
}

namespace core = daycount::postgres;

namespace {

std::string_view text_view(const text* t) { return {VARDATA_ANY(t), static_cast<std::size_t>(VARSIZE_ANY_EXHDR(t))}; }

// ---------------------------------------------------------------- the calendar of a call site
//
// A call of a function in a query keeps the calendar it counted with in
// fn_extra, with the text it was found by: the next row with the same
// text skips the cache, and a calendar that is a constant of the query
// (the default 'us' among them) is not even read again.  A calendar given
// as text is asked for again when the cache has dropped one since
// (core::cache_generation).

struct CallSite {
    const daycount::Calendar* calendar;  // null until found for `key`
    std::uint64_t generation;            // 0: a shipped calendar, kept for good
    bool constant;                       // the argument is a Const of the query
    int key_length;
    int key_capacity;
    char* key;  // the text it is found by
    // Working hours: the calendar's, kept when the hours and zone arguments
    // are Consts of the query too, while the cache keeps them.
    bool hours_constant;
    const daycount::WorkingHours* hours;  // null until found for `calendar`
    std::uint64_t hours_generation;
};

bool argument_is_constant(const FmgrInfo* flinfo, int argno) {
    const Node* expr = flinfo->fn_expr;
    if (expr == nullptr || !IsA(expr, FuncExpr)) return false;
    const List* args = reinterpret_cast<const FuncExpr*>(expr)->args;
    return argno < list_length(args) && IsA(list_nth(args, argno), Const);
}

bool fresh(const CallSite* site) {
    return site->calendar != nullptr && (site->generation == 0 || site->generation == core::cache_generation());
}

CallSite* find_call_site(FunctionCallInfo fcinfo, int argno, CallSite* local, CallSite* site);

// The call site of the calendar argument `argno`, with its key set to the
// argument (calls of the server only).  Without an fn_extra to keep it in
// (a direct call from C), `local` holds it for the one call.  A constant
// calendar already found is the whole of it.
inline CallSite* call_site(FunctionCallInfo fcinfo, int argno, CallSite* local) {
    CallSite* site = fcinfo->flinfo != nullptr ? static_cast<CallSite*>(fcinfo->flinfo->fn_extra) : nullptr;
    if (site != nullptr && site->constant && site->calendar != nullptr && site->generation == 0) [[likely]]
        return site;
    return find_call_site(fcinfo, argno, local, site);
}

CallSite* find_call_site(FunctionCallInfo fcinfo, int argno, CallSite* local, CallSite* site) {
    FmgrInfo* flinfo = fcinfo->flinfo;
    if (site == nullptr) {
        if (flinfo != nullptr) {
            site = static_cast<CallSite*>(MemoryContextAllocZero(flinfo->fn_mcxt, sizeof(CallSite)));
            site->constant = argument_is_constant(flinfo, argno);
            site->hours_constant = argument_is_constant(flinfo, argno + 1) && argument_is_constant(flinfo, argno + 2);
            flinfo->fn_extra = site;
        } else {
            *local = CallSite{};
            site = local;
        }
    }
    if (site->constant && fresh(site)) return site;
    const text* arg = PG_GETARG_TEXT_PP(argno);
    const std::string_view key = text_view(arg);
    if (fresh(site) && key.size() == static_cast<std::size_t>(site->key_length) &&
        std::memcmp(key.data(), site->key, key.size()) == 0)
        return site;
    site->calendar = nullptr;
    site->hours = nullptr;
    if (site == local) {
        site->key = const_cast<char*>(key.data());
    } else {
        if (key.size() > static_cast<std::size_t>(site->key_capacity)) {
            if (site->key != nullptr) pfree(site->key);
            site->key = static_cast<char*>(MemoryContextAlloc(flinfo->fn_mcxt, key.size()));
            site->key_capacity = static_cast<int>(key.size());
        }
        std::memcpy(site->key, key.data(), key.size());
    }
    site->key_length = static_cast<int>(key.size());
    return site;
}

// The site's calendar (C++: finds it in the cache when the site has none).
const daycount::Calendar& calendar_of(CallSite* site) {
    if (site->calendar == nullptr) {
        const core::CalendarRef found = core::calendar({site->key, static_cast<std::size_t>(site->key_length)});
        site->calendar = found.calendar;
        site->generation = found.generation;
    }
    return *site->calendar;
}

// The working hours of the site's calendar with `openings` and `zone`
// ("" for its own; C++).
const daycount::WorkingHours& hours_of(CallSite* site, std::string_view openings, std::string_view zone) {
    if (site->hours != nullptr && site->hours_generation == core::hours_generation()) [[likely]]
        return *site->hours;
    const daycount::WorkingHours& found = core::working_hours(calendar_of(site), openings, zone);
    if (site->hours_constant) {
        site->hours = &found;
        site->hours_generation = core::hours_generation();
    }
    return found;
}

// ---------------------------------------------------------------- sets of rows
//
// A set-returning function lists its rows a part at a time: a year of
// days, or the holidays of a year.  Its first call checks the whole span
// (the fault comes before any row) and keeps in the memory of the set the
// calendar's text and where the listing stands; each part is listed into a
// memory context of its own, emptied for the next part, as plain values: a
// day, the day its rule gives, and a name as a run of one block of bytes.
// So memory holds a part, however long the span, and an interrupt is
// handled between the parts.

struct Row {
    DateADT day;
    DateADT actual;  // core::NO_DAY for none
    std::uint32_t name_start;
    std::uint32_t name_length;
};

enum class Listing : std::uint8_t { WORKING_DAYS, DAYS_OFF, HOLIDAYS };

struct SetState {
    Listing listing;
    int key_length;
    char* key;          // the calendar argument, found again in the cache for each part
    std::int32_t next;  // the first day or year of the next part
    std::int32_t last;  // the last day or year of the listing
    MemoryContext part_memory;
    std::uint64_t count;  // the rows of the part
    std::uint64_t taken;  // of them, returned
    Row* rows;
    char* names;
};

// A year of days, at most.
constexpr std::int32_t PART_DAYS = 366;

// `days` as the rows of the part (C++).
void keep_part(SetState* state, const std::vector<core::NamedDay>& days) {
    std::unordered_map<std::string_view, std::uint32_t> starts;
    std::size_t bytes = 0;
    for (const core::NamedDay& d : days)
        if (starts.emplace(d.name, 0).second) bytes += d.name.size();
    if (bytes > UINT32_MAX || days.size() > MaxAllocHugeSize / sizeof(Row)) throw std::bad_alloc();
    state->rows = static_cast<Row*>(core::allocate(state->part_memory, days.size() * sizeof(Row)));
    state->names = static_cast<char*>(core::allocate(state->part_memory, bytes));
    std::uint32_t next = 0;
    for (auto& [name, start] : starts) {
        std::memcpy(state->names + next, name.data(), name.size());
        start = next;
        next += static_cast<std::uint32_t>(name.size());
    }
    for (std::size_t i = 0; i < days.size(); ++i)
        state->rows[i] = {days[i].day, days[i].actual, starts[days[i].name],
                          static_cast<std::uint32_t>(days[i].name.size())};
    state->count = days.size();
    state->taken = 0;
}

// Lists the next part (C++).
void list_part(SetState* state) {
    const daycount::Calendar& cal = *core::calendar({state->key, static_cast<std::size_t>(state->key_length)}).calendar;
    if (state->listing == Listing::HOLIDAYS) {
        keep_part(state, core::holidays(cal, state->next, state->next));
        ++state->next;
        return;
    }
    const std::int32_t end = state->last - state->next < PART_DAYS ? state->last : state->next + PART_DAYS - 1;
    if (state->listing == Listing::DAYS_OFF) {
        keep_part(state, core::days_off(cal, state->next, end));
    } else {
        std::vector<core::NamedDay> days;
        for (const core::ServerDay d : core::working_days(cal, state->next, end)) days.push_back({d, {}});
        keep_part(state, days);
    }
    state->next = end + 1;
}

// The first call of a set: its state, with the calendar argument `argno`
// and the tuple descriptor of a table (calls of the server).
SetState* first_call(FunctionCallInfo fcinfo, Listing listing, int argno, std::int32_t first, std::int32_t last) {
    const text* cal = PG_GETARG_TEXT_PP(argno);
    FuncCallContext* funcctx = SRF_FIRSTCALL_INIT();
    const MemoryContext old = MemoryContextSwitchTo(funcctx->multi_call_memory_ctx);
    if (listing != Listing::WORKING_DAYS) {
        TupleDesc desc;
        if (get_call_result_type(fcinfo, nullptr, &desc) != TYPEFUNC_COMPOSITE)
            ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                            errmsg("function returning record called in context that cannot accept type record")));
        funcctx->tuple_desc = BlessTupleDesc(desc);
    }
    SetState* state = static_cast<SetState*>(palloc0(sizeof(SetState)));
    state->listing = listing;
    state->key_length = static_cast<int>(VARSIZE_ANY_EXHDR(cal));
    state->key = static_cast<char*>(palloc(state->key_length + 1));
    std::memcpy(state->key, VARDATA_ANY(cal), state->key_length);
    state->next = first;
    state->last = last;
    state->part_memory =
        AllocSetContextCreate(funcctx->multi_call_memory_ctx, "daycount listing", ALLOCSET_DEFAULT_SIZES);
    funcctx->user_fctx = state;
    MemoryContextSwitchTo(old);
    return state;
}

// The next row of a set, listing the next part when the part is done.
Datum next_row(FunctionCallInfo fcinfo) {
    FuncCallContext* funcctx = SRF_PERCALL_SETUP();
    SetState* state = static_cast<SetState*>(funcctx->user_fctx);
    while (state->taken == state->count) {
        if (state->next > state->last) SRF_RETURN_DONE(funcctx);
        CHECK_FOR_INTERRUPTS();
        MemoryContextReset(state->part_memory);
        state->count = state->taken = 0;
        list_part(state);
    }
    const Row& row = state->rows[state->taken++];
    if (state->listing == Listing::WORKING_DAYS) {
        const Datum day = DateADTGetDatum(row.day);
        SRF_RETURN_NEXT(funcctx, day);
    }
    Datum values[3] = {
        DateADTGetDatum(row.day),
        PointerGetDatum(cstring_to_text_with_len(state->names + row.name_start, static_cast<int>(row.name_length))),
        DateADTGetDatum(row.actual)};
    bool nulls[3] = {false, false, row.actual == core::NO_DAY};
    const Datum tuple = HeapTupleGetDatum(heap_form_tuple(funcctx->tuple_desc, values, nulls));
    SRF_RETURN_NEXT(funcctx, tuple);
}

// The first call of a table of calendars (calls of the server).
FuncCallContext* first_call_of_table(FunctionCallInfo fcinfo) {
    FuncCallContext* funcctx = SRF_FIRSTCALL_INIT();
    const MemoryContext old = MemoryContextSwitchTo(funcctx->multi_call_memory_ctx);
    TupleDesc desc;
    if (get_call_result_type(fcinfo, nullptr, &desc) != TYPEFUNC_COMPOSITE)
        ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                        errmsg("function returning record called in context that cannot accept type record")));
    funcctx->tuple_desc = BlessTupleDesc(desc);
    MemoryContextSwitchTo(old);
    return funcctx;
}

}  // namespace

// ---------------------------------------------------------------- one date

DAYCOUNT_FUNCTION(add_working_days) {
    const DateADT day = PG_GETARG_DATEADT(0);
    const int32 n = PG_GETARG_INT32(1);
    CallSite local;
    CallSite* site = call_site(fcinfo, 2, &local);
    PG_RETURN_DATEADT(core::add_working_days(calendar_of(site), day, n));
}

DAYCOUNT_FUNCTION(add_calendar_days) {
    const DateADT day = PG_GETARG_DATEADT(0);
    const int32 n = PG_GETARG_INT32(1);
    const text* land = PG_GETARG_TEXT_PP(2);
    CallSite local;
    CallSite* site = call_site(fcinfo, 3, &local);
    const daycount::Land how = core::land(text_view(land));
    PG_RETURN_DATEADT(core::add_calendar_days(calendar_of(site), day, n, how));
}

DAYCOUNT_FUNCTION(working_days_between) {
    const DateADT date1 = PG_GETARG_DATEADT(0);
    const DateADT date2 = PG_GETARG_DATEADT(1);
    const bool inclusive = PG_GETARG_BOOL(3);
    CallSite local;
    CallSite* site = call_site(fcinfo, 2, &local);
    PG_RETURN_INT32(core::working_days_between(calendar_of(site), date1, date2, inclusive));
}

DAYCOUNT_FUNCTION(is_working_day) {
    const DateADT day = PG_GETARG_DATEADT(0);
    CallSite local;
    CallSite* site = call_site(fcinfo, 1, &local);
    PG_RETURN_BOOL(core::is_working_day(calendar_of(site), day));
}

// ---------------------------------------------------------------- sets of days

DAYCOUNT_FUNCTION(working_days) {
    if (SRF_IS_FIRSTCALL()) {
        const DateADT first = PG_GETARG_DATEADT(0);
        const DateADT last = PG_GETARG_DATEADT(1);
        SetState* state = first_call(fcinfo, Listing::WORKING_DAYS, 2, first, last);
        core::check_span(*core::calendar({state->key, static_cast<std::size_t>(state->key_length)}).calendar, first,
                         last);
    }
    return next_row(fcinfo);
}

DAYCOUNT_FUNCTION(days_off) {
    if (SRF_IS_FIRSTCALL()) {
        const DateADT first = PG_GETARG_DATEADT(0);
        const DateADT last = PG_GETARG_DATEADT(1);
        SetState* state = first_call(fcinfo, Listing::DAYS_OFF, 2, first, last);
        core::check_span(*core::calendar({state->key, static_cast<std::size_t>(state->key_length)}).calendar, first,
                         last);
    }
    return next_row(fcinfo);
}

DAYCOUNT_FUNCTION(holidays) {
    if (SRF_IS_FIRSTCALL()) {
        const int32 first_year = PG_GETARG_INT32(0);
        const int32 last_year = PG_GETARG_INT32(1);
        SetState* state = first_call(fcinfo, Listing::HOLIDAYS, 2, first_year, last_year);
        core::check_years(*core::calendar({state->key, static_cast<std::size_t>(state->key_length)}).calendar,
                          first_year, last_year);
    }
    return next_row(fcinfo);
}

// ---------------------------------------------------------------- calendars

// calendars(): a row a shipped calendar; each call copies its row's two
// texts out of C++ and then makes the tuple.
DAYCOUNT_FUNCTION(calendars) {
    if (SRF_IS_FIRSTCALL()) {
        FuncCallContext* funcctx = first_call_of_table(fcinfo);
        funcctx->max_calls = core::shipped_calendars().size();
    }
    FuncCallContext* funcctx = SRF_PERCALL_SETUP();
    if (funcctx->call_cntr >= funcctx->max_calls) SRF_RETURN_DONE(funcctx);
    char* texts[2];
    int lengths[2];
    int32 years[2];
    {
        const std::vector<core::CalendarRow> rows = core::shipped_calendars();
        const core::CalendarRow& row = rows.at(funcctx->call_cntr);
        const std::string* both[2] = {&row.name, &row.description};
        for (int i = 0; i < 2; ++i) {
            texts[i] = static_cast<char*>(core::allocate(CurrentMemoryContext, both[i]->size()));
            std::memcpy(texts[i], both[i]->data(), both[i]->size());
            lengths[i] = static_cast<int>(both[i]->size());
        }
        years[0] = row.first_year;
        years[1] = row.last_year;
    }
    Datum values[4] = {PointerGetDatum(cstring_to_text_with_len(texts[0], lengths[0])),
                       PointerGetDatum(cstring_to_text_with_len(texts[1], lengths[1])), Int32GetDatum(years[0]),
                       Int32GetDatum(years[1])};
    bool nulls[4] = {false, false, false, false};
    SRF_RETURN_NEXT(funcctx, HeapTupleGetDatum(heap_form_tuple(funcctx->tuple_desc, values, nulls)));
}

DAYCOUNT_FUNCTION(calendar_version) {
    const text* cal = PG_GETARG_TEXT_PP(0);
    char version[64];
    {
        const std::string v = core::calendar_version(core::calendar(text_view(cal)), core::interrupt_pending);
        if (v.size() >= sizeof version) throw std::length_error("a calendar version longer than 63 bytes");
        std::memcpy(version, v.c_str(), v.size() + 1);
    }
    PG_RETURN_TEXT_P(cstring_to_text(version));
}

// ---------------------------------------------------------------- working hours
//
// add_working_time(t, duration, calendar, hours, zone),
// working_time_between(t1, t2, calendar, hours, zone) and
// is_open(t, calendar, hours, zone): the calendar from its call site, its
// working hours kept beside it (core::working_hours), hours and zone '' for
// the calendar's own.

DAYCOUNT_FUNCTION(add_working_time) {
    const TimestampTz t = PG_GETARG_TIMESTAMPTZ(0);
    const Interval* duration = PG_GETARG_INTERVAL_P(1);
    CallSite local;
    CallSite* site = call_site(fcinfo, 2, &local);
    const std::string_view openings = text_view(PG_GETARG_TEXT_PP(3));
    const std::string_view zone = text_view(PG_GETARG_TEXT_PP(4));
    const core::ServerInterval d{duration->time, duration->day, duration->month};
    PG_RETURN_TIMESTAMPTZ(core::add_working_time(hours_of(site, openings, zone), t, core::working_duration(d)));
}

DAYCOUNT_FUNCTION(working_time_between) {
    const TimestampTz t1 = PG_GETARG_TIMESTAMPTZ(0);
    const TimestampTz t2 = PG_GETARG_TIMESTAMPTZ(1);
    CallSite local;
    CallSite* site = call_site(fcinfo, 2, &local);
    const std::string_view openings = text_view(PG_GETARG_TEXT_PP(3));
    const std::string_view zone = text_view(PG_GETARG_TEXT_PP(4));
    const std::int64_t working = core::working_time_between(hours_of(site, openings, zone), t1, t2);
    Interval* answer = static_cast<Interval*>(palloc(sizeof(Interval)));
    answer->time = working;
    answer->day = 0;
    answer->month = 0;
    PG_RETURN_INTERVAL_P(answer);
}

DAYCOUNT_FUNCTION(is_open) {
    const TimestampTz t = PG_GETARG_TIMESTAMPTZ(0);
    CallSite local;
    CallSite* site = call_site(fcinfo, 1, &local);
    const std::string_view openings = text_view(PG_GETARG_TEXT_PP(2));
    const std::string_view zone = text_view(PG_GETARG_TEXT_PP(3));
    PG_RETURN_BOOL(core::is_open(hours_of(site, openings, zone), t));
}
