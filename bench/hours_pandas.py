#!/usr/bin/python3
"""The Python module's add_hours beside pandas' CustomBusinessHour on the same instants.

    /usr/bin/python3 bench/hours_pandas.py [--build BUILD_DIR] [--size N] [--repeats R]

Draws N instants (default 100,000; a fixed seed) uniform over 2020-2029 as
numpy datetime64[ns], wall-clock times of UTC (a zone without clock
changes: pandas' offset counts naive times as the wall clock shows them),
and N durations of 1 to 16 whole hours.  Both count on 09:00-17:00,
Monday to Friday, the federal holidays of 2019-2031 (the calendar "fed"):

  daycount   add_hours(times, durations, cal="fed", hours="09:00-17:00", zone="UTC")
  pandas     times + k * CustomBusinessHour(start="09:00", end="17:00",
             weekmask="Mon Tue Wed Thu Fri", holidays=...), for each k
             the times of that duration (pandas applies one offset to many
             times, element by element)

The module's time is the best of R runs (default 20), pandas' of one.  Then
every answer is compared.  The rules differ in one place, which the
comparison lists and checks: an answer that ends at a close (16:00 + 1h)
is that close for daycount and the next day's opening for pandas.  Any
other difference is listed as a fault, and the script exits 1.
"""
import argparse
import os
import sys
import time
import warnings

import numpy as np


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--size", type=int, default=100_000)
    parser.add_argument("--repeats", type=int, default=20)
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.build, "lib", f"python3.{sys.version_info.minor}", "dist-packages"))
    import pandas as pd

    import daycount

    n = args.size
    rng = np.random.default_rng(2027)
    times = np.datetime64("2020-01-01T00:00", "ns") + (rng.integers(0, 10 * 365 * 86400, n) * 10**9).astype("timedelta64[ns]")
    k = rng.integers(1, 17, n)
    durations = (k * 3600).astype("timedelta64[s]")
    hours = dict(cal="fed", hours="09:00-17:00", zone="UTC")

    daycount.add_hours(times[:16], durations[:16], **hours)  # the calendar read, its hours made
    best = float("inf")
    for _ in range(args.repeats):
        start = time.perf_counter()
        ours = daycount.add_hours(times, durations, **hours)
        best = min(best, time.perf_counter() - start)

    holidays = [d for d, _ in daycount.holidays(2019, 2031, cal="fed")]
    offset = pd.offsets.CustomBusinessHour(start="09:00", end="17:00", weekmask="Mon Tue Wed Thu Fri",
                                           holidays=holidays)
    index = pd.DatetimeIndex(times)
    theirs = np.empty(n, "datetime64[ns]")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # "Non-vectorized DateOffset being applied to Series or DatetimeIndex"
        start = time.perf_counter()
        for hours_of in range(1, 17):
            mask = k == hours_of
            theirs[mask] = (index[mask] + hours_of * offset).to_numpy()
        pandas_time = time.perf_counter() - start

    print(f"daycount.add_hours  {best * 1e3:9.2f} ms  ({best / n * 1e9:.0f} ns an instant, best of {args.repeats})")
    print(f"pandas              {pandas_time * 1e3:9.2f} ms  ({pandas_time / n * 1e6:.1f} us an instant)")
    print(f"ratio               {pandas_time / best:9.0f}x")

    ours_ns = ours.astype("datetime64[ns]")
    differ = ours_ns != theirs
    # Where daycount ends at a close, pandas goes on to the next opening.
    at_close = differ & (daycount.next_open(ours, **hours) != ours) & \
        (daycount.next_open(ours, **hours).astype("datetime64[ns]") == theirs)
    faults = differ & ~at_close
    print(f"equal: {n - int(differ.sum())} of {n}; an answer at a close (daycount: the close, pandas: the next "
          f"opening): {int(at_close.sum())}; other differences: {int(faults.sum())}")
    for i in np.flatnonzero(faults)[:10]:
        print(f"  {times[i]} + {k[i]}h: daycount {ours[i]}, pandas {theirs[i]}")
    return 1 if faults.any() else 0


if __name__ == "__main__":
    sys.exit(main())
