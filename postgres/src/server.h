// server.h - the server's headers for C++, and the one way into the
// extension from SQL: DAYCOUNT_FUNCTION.
//
// The server reports an error by longjmp.  A longjmp across a live C++
// object skips its destructor, and a C++ exception that reaches the server
// ends the backend, so the two are kept apart:
//
// - every SQL function is defined with DAYCOUNT_FUNCTION(name) { body }:
//   the body runs inside `try`; a C++ exception it throws is caught
//   (daycount::postgres::Fault with its SQLSTATE, daycount::Error,
//   std::bad_alloc, any std::exception, anything else), its message copied
//   out with malloc, and only once the handler has ended and the exception
//   is destroyed is it copied into the server's memory and reported with
//   ereport and an errcode;
// - inside a body, calls of the server that can raise an error (reading a
//   text argument, the set-returning helpers, palloc) stand where no C++
//   object with a destructor is alive: before the C++ part of the body, or
//   after the block that holds it.  The one call of the server made with
//   C++ objects alive is allocate() below, which cannot raise one.
#pragma once

// The C++ headers the server's headers would otherwise pull in under
// extern "C" (libstdc++'s <math.h> is C++), and the extension's own.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core.h"

// Version 15 of the server leaves PGDLLEXPORT empty on Unix, where a
// module's symbols are exported by default; this one is built with hidden
// symbols (and a version script, CMakeLists.txt), and its SQL functions,
// their info functions and its magic block are the ones it exports.
#define PGDLLEXPORT __attribute__((visibility("default")))

extern "C" {
#include "postgres.h"
// postgres.h first, then:
#include "access/htup_details.h"
#include "fmgr.h"
#include "funcapi.h"
#include "miscadmin.h"
#include "nodes/primnodes.h"
#include "utils/builtins.h"
#include "utils/date.h"
#include "utils/memutils.h"
#include "utils/timestamp.h"
}

namespace daycount::postgres {

static_assert(MINUS_INFINITY == DATEVAL_NOBEGIN && PLUS_INFINITY == DATEVAL_NOEND, "the server's infinite dates");
static_assert(SERVER_EPOCH == POSTGRES_EPOCH_JDATE - UNIX_EPOCH_JDATE, "the server's dates count from 2000-01-01");
static_assert(sizeof(ServerDay) == sizeof(DateADT));
static_assert(TIME_MINUS_INFINITY == DT_NOBEGIN && TIME_PLUS_INFINITY == DT_NOEND, "the server's infinite instants");
static_assert(MICROSECONDS == USECS_PER_SEC, "the server's instants count microseconds");
static_assert(sizeof(ServerTime) == sizeof(TimestampTz));

// What a C++ exception left behind: its SQLSTATE and a malloc'd copy of its
// message (null when even that copy failed).
struct Failure {
    int sqlstate;
    char* message;
};

inline Failure failure(int sqlstate, const char* message) noexcept { return {sqlstate, strdup(message)}; }

inline int sqlstate_of(SqlState state) noexcept {
    switch (state) {
        case SqlState::DATETIME_FIELD_OVERFLOW: return ERRCODE_DATETIME_FIELD_OVERFLOW;
        case SqlState::INVALID_PARAMETER_VALUE: break;
    }
    return ERRCODE_INVALID_PARAMETER_VALUE;
}

// Reports `f` as the server's error; no C++ object is alive in this frame.
[[noreturn]] inline void report(Failure f) {
    const char* message = "out of memory";
    if (f.message != nullptr) {
        const std::size_t size = std::strlen(f.message) + 1;
        if (void* copy = palloc_extended(size, MCXT_ALLOC_NO_OOM))
            message = static_cast<char*>(std::memcpy(copy, f.message, size));
        std::free(f.message);
    }
    ereport(ERROR, (errcode(f.sqlstate), errmsg("%s", message)));
    pg_unreachable();
}

// The InterruptCheck of the long counts (core.h): an interrupt is pending
// and may be handled here.
inline bool interrupt_pending() { return InterruptPending && INTERRUPTS_CAN_BE_PROCESSED(); }

// Runs `body`: its answer, or the server's error for the exception it threw.
// A body stopped by Interrupted (one that may run again from its start)
// has the server handle the interrupt, which raises the cancel or ends the
// backend; for an interrupt that needs neither, the body runs again.
template <Datum (*body)(FunctionCallInfo)>
inline Datum guarded(FunctionCallInfo fcinfo) {
    for (;;) {
        Failure f{0, nullptr};
        bool interrupted = false;
        try {
            return body(fcinfo);
        } catch (const Fault& e) {
            f = failure(sqlstate_of(e.state()), e.what());
        } catch (const Interrupted&) {
            interrupted = true;
        } catch (const daycount::Error& e) {
            f = failure(ERRCODE_INVALID_PARAMETER_VALUE, e.what());
        } catch (const std::bad_alloc&) {
            f = {ERRCODE_OUT_OF_MEMORY, nullptr};
        } catch (const std::exception& e) {
            f = failure(ERRCODE_INTERNAL_ERROR, e.what());
        } catch (...) {
            f = failure(ERRCODE_INTERNAL_ERROR, "an exception of unknown type in the daycount extension");
        }
        if (!interrupted) report(f);
        CHECK_FOR_INTERRUPTS();
    }
}

// `size` bytes in `context`, from inside the C++ part of a body: the one
// call of the server made there, as it raises no error (a size the server
// cannot hold, or no memory, is std::bad_alloc instead).
inline void* allocate(MemoryContext context, std::size_t size) {
    if (size == 0) size = 1;
    if (size > MaxAllocHugeSize) throw std::bad_alloc();
    void* p = MemoryContextAllocExtended(context, size, MCXT_ALLOC_NO_OOM | MCXT_ALLOC_HUGE);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace daycount::postgres

// Defines the SQL function `name` (AS 'MODULE_PATHNAME', 'name'): the body
// that follows runs with fcinfo, guarded.
#define DAYCOUNT_FUNCTION(name)                                                                             \
    static Datum name##_body(FunctionCallInfo fcinfo);                                                      \
    extern "C" {                                                                                            \
    PG_FUNCTION_INFO_V1(name);                                                                              \
    PGDLLEXPORT Datum name(PG_FUNCTION_ARGS) { return ::daycount::postgres::guarded<name##_body>(fcinfo); } \
    }                                                                                                       \
    static Datum name##_body(FunctionCallInfo fcinfo)
