#!/usr/bin/python3
"""The Python module beside numpy's busday functions on the same queries.

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/python_peer.py \\
        [--build BUILD_DIR] [--size N] [--seed S] [--repeats R]

Draws N dates (default 10,000,000; a fixed seed) uniform over 1975-01-01 ..
2070-12-31, N counts uniform over -1,000 .. 1,000 working days without 0,
and N end dates over the same years; then times, each the best of R runs
(default 3), with the calendar "us" (Saturday and Sunday off, the federal
holidays) on both sides, numpy's being a busdaycalendar of the same
weekmask and the holidays "us" observes in 1971-2076:

  add             daycount.add(dates, n)      numpy.busday_offset
  between         daycount.between(a, b)      numpy.busday_count
  is_working_day  daycount.is_working_day(d)  numpy.is_busday

and checks every answer.  busday_offset rolls a start that is a day off
before it counts: rolled 'backward' for n > 0 and 'forward' for n < 0 the
first day counted is daycount's, so numpy's time is that of the two calls
on the two halves (split before the clock starts).  busday_count counts
[begin, end), daycount (begin, end] (both count [end, begin) backwards),
so the check adds the ends' difference.  Exits 1 if any answer differs.
"""
import argparse
import os
import sys
import time

import numpy as np


def best(repeats, run):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        times.append(time.perf_counter() - start)
    return min(times), result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--size", type=int, default=10_000_000)
    parser.add_argument("--seed", type=int, default=2027)
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()

    site = [os.path.join(args.build, "lib", d, "dist-packages")
            for d in os.listdir(os.path.join(args.build, "lib")) if d.startswith("python3")]
    sys.path[:0] = site
    import daycount

    cal = daycount.Calendar("us")
    holidays = np.array([d for d, _ in cal.holidays(1971, 2076)], dtype="datetime64[D]")
    busdays = np.busdaycalendar(weekmask=cal.weekmask, holidays=holidays)

    rng = np.random.default_rng(args.seed)
    first, last = np.datetime64("1975-01-01"), np.datetime64("2070-12-31")
    span = int((last - first).astype(np.int64)) + 1
    dates = first + rng.integers(0, span, args.size).astype("timedelta64[D]")
    ends = first + rng.integers(0, span, args.size).astype("timedelta64[D]")
    n = rng.integers(1, 1001, args.size) * np.where(rng.random(args.size) < 0.5, -1, 1)
    ahead, back = n > 0, n < 0
    dates_ahead, n_ahead, dates_back, n_back = dates[ahead], n[ahead], dates[back], n[back]

    def numpy_add():
        out = np.empty(args.size, dtype="datetime64[D]")
        out[ahead] = np.busday_offset(dates_ahead, n_ahead, roll="backward", busdaycal=busdays)
        out[back] = np.busday_offset(dates_back, n_back, roll="forward", busdaycal=busdays)
        return out

    rows = []
    ok = True

    ours_t, ours = best(args.repeats, lambda: daycount.add(dates, n, cal=cal))
    theirs_t, theirs = best(args.repeats, numpy_add)
    same = np.array_equal(ours, theirs)
    rows.append(("add", ours_t, theirs_t, same))

    ours_t, ours = best(args.repeats, lambda: daycount.between(dates, ends, cal=cal))
    theirs_t, theirs = best(args.repeats, lambda: np.busday_count(dates, ends, busdaycal=busdays))
    ends_differ = np.is_busday(ends, busdaycal=busdays).astype(np.int64) - np.is_busday(dates, busdaycal=busdays)
    same = np.array_equal(ours, theirs + np.where(dates < ends, ends_differ, 0))
    rows.append(("between", ours_t, theirs_t, same))

    ours_t, ours = best(args.repeats, lambda: daycount.is_working_day(dates, cal=cal))
    theirs_t, theirs = best(args.repeats, lambda: np.is_busday(dates, busdaycal=busdays))
    rows.append(("is_working_day", ours_t, theirs_t, np.array_equal(ours, theirs)))

    print(f"{args.size:,} queries, calendar us, dates 1975-2070, counts +-1..1000, best of {args.repeats}")
    print(f"{'call':<16}{'daycount':>14}{'numpy':>14}{'numpy / daycount':>18}  answers")
    for name, ours_t, theirs_t, same in rows:
        ok &= same
        print(f"{name:<16}{ours_t / args.size * 1e9:>11.1f} ns{theirs_t / args.size * 1e9:>11.1f} ns"
              f"{theirs_t / ours_t:>17.1f}x  {'all equal' if same else 'DIFFER'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
