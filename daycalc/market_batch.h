// market_batch.h - the fast path of batches and CSV runs (fast_batch.h)
// for the market dates: adjust's dates, and add's lines and rows with a
// period (2023-01-31 3m) or with --convention, answered from the
// calendar's market tables (internal::market_tables, daycount_internal.h)
// with the bytes the general path writes for them; every other line is
// left to the general path.
//
// The fast path of a run takes these loops (FastBatch::market) for adjust,
// and for add with --convention or with a period for every line (add - 3m,
// --count 3m); the tables are built then, with the whole index (a few
// milliseconds).  An add run without either answers its period lines the
// general way.
//
// State: the MarketBatch of a run, owned by its FastBatch.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "fast_batch.h"
#include "markets_commands.h"

namespace daycount::daycalc {

struct MarketBatch {
    const Calendar* cal = nullptr;       // its market tables built
    internal::MarketTables tables;       // cal's, for the loops
    const std::int8_t* moves = nullptr;  // the convention's moves (null: unadjusted)
    Convention convention = internal::DEFAULT_CONVENTION;
    bool convention_given = false;
    bool end_of_month = false;
    std::optional<daycount::Period> fixed;  // add - 3m, --count 3m: the period of every line
};

// Sets up f.market for query q when its loops answer the run (adjust; add
// with --convention or a period `count` for every line).
void market_fast_setup(FastBatch& f, const Query& q, std::optional<std::string_view> count);

// The loop of lines (rows, for `csv`) of a run with f.market set.
using FastLoop = std::size_t (*)(const FastBatch&, const char*&, const char*, char*&, const char*);
FastLoop market_loop_for(const FastBatch& f, bool csv);

}  // namespace daycount::daycalc
