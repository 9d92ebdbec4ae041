#!/usr/bin/python3
"""Our count_days beside numpy's busday_offset on the same workload.

    /usr/bin/python3 bench/numpy_peer.py [BUILD_DIR]

BUILD_DIR is the build tree (default: build).  The script runs
BUILD_DIR/bench/export_workload for the mixed workload of bench_count_days,
our answers to it and the holiday lists of both calendars, keeps the queries
that busday_offset expresses exactly (working-day counts of 1 or more;
a count of 0 keeps a start that is a day off, which busday_offset cannot
say), checks that numpy gives our answer to every one of them, and then
prints the time per query of both: ours from bench_count_days (the
benchmark BM_count_days_working_days_only, the same queries), numpy's from
its vectorised calls, one per calendar and direction.

busday_offset rolls a start that is a day off before it counts; rolling it
against the direction of the count makes the first day counted the first
working day after (before) the start, which is our rule.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

CF_PLUS, CF_COUNT_DAYS_OFF = 1, 2
CALENDARS = ("federal", "California", "none")  # by the engine's calendar numbers
REPEATS = 7


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    export = os.path.join(build, "bench", "export_workload")
    bench = os.path.join(build, "bench", "bench_count_days")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([export, tmp], check=True, stdout=subprocess.DEVNULL)
        rows = np.fromfile(os.path.join(tmp, "queries.i32"), dtype="<i4").reshape(-1, 5)
        holidays = {
            0: np.fromfile(os.path.join(tmp, "holidays_federal.i32"), dtype="<i4"),
            1: np.fromfile(os.path.join(tmp, "holidays_california.i32"), dtype="<i4"),
        }
    start, count, flags, calendar, ours = rows.T
    working = ((flags & CF_COUNT_DAYS_OFF) == 0) & (count > 0)
    print(f"{len(rows)} queries in the mixed workload, {working.sum()} of them working-day counts")

    groups = []
    for cal in range(3):
        days_off = holidays.get(cal, np.array([], dtype="<i4")).astype("datetime64[D]")
        busdaycal = np.busdaycalendar(weekmask="1111100", holidays=days_off)
        for forwards in (True, False):
            pick = working & (calendar == cal) & (((flags & CF_PLUS) != 0) == forwards)
            dates = start[pick].astype("datetime64[D]")
            offsets = np.where(forwards, count[pick], -count[pick]).astype(np.int64)
            roll = "backward" if forwards else "forward"
            groups.append((cal, forwards, dates, offsets, roll, busdaycal, ours[pick]))

    # Every answer of numpy against ours.
    wrong = 0
    for cal, forwards, dates, offsets, roll, busdaycal, expected in groups:
        got = np.busday_offset(dates, offsets, roll=roll, busdaycal=busdaycal).astype(np.int64)
        bad = np.nonzero(got != expected)[0]
        wrong += len(bad)
        for i in bad[:3]:
            print(f"  differs: {CALENDARS[cal]}, {'+' if forwards else '-'}{abs(offsets[i])} from "
                  f"{dates[i]}: numpy {got[i].astype('datetime64[D]')}, "
                  f"ours {np.int64(expected[i]).astype('datetime64[D]')}")
    checked = sum(len(g[2]) for g in groups)
    print(f"numpy's answers checked against ours: {checked}, differing: {wrong}")

    best = float("inf")
    for _ in range(REPEATS):
        began = time.perf_counter()
        for _, _, dates, offsets, roll, busdaycal, _ in groups:
            np.busday_offset(dates, offsets, roll=roll, busdaycal=busdaycal)
        best = min(best, time.perf_counter() - began)
    numpy_ns = best / checked * 1e9

    out = subprocess.run([bench, "--benchmark_filter=BM_count_days_working_days_only",
                          "--benchmark_format=json", "--benchmark_repetitions=3"],
                         check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
    ours_ns = min(b["real_time"] * scale[b["time_unit"]] for b in runs)

    print()
    print(f"{'':24}{'ns/query':>10}")
    print(f"{'count_days (ours)':24}{ours_ns:10.1f}")
    print(f"{'numpy busday_offset':24}{numpy_ns:10.1f}")
    print(f"numpy / ours: {numpy_ns / ours_ns:.1f}x")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
