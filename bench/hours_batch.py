#!/usr/bin/python3
"""A batch of `daycalc hours add` beside the day-count batches, in the same run.

    /usr/bin/python3 bench/hours_batch.py [--build BUILD_DIR] [--lines N] [--runs R]

Writes, with fixed seeds, N lines (default 1,000,000) of each workload:

  hours   `T DURATION` for `daycalc hours --cal nyse add -`: T the wall-clock
          time in New York (to the minute) of an instant uniform over
          1992-2060, DURATION uniform in -2000h..2000h with its minutes
          (`1533h59m`, `-802h39m`);
  days    `DATE N` for `daycalc add --cal ca -`, the day-count batch of
          README's "Speed" (dates uniform over 1970-2060, N in -1000..1000);
  nyse    `DATE N` for `daycalc add --cal nyse -`: the dates of the hours
          lines, N their duration in whole sessions of 6.5 hours (the same
          calendar, years and reach as the hours batch).

Then runs each job R times (default 15), in turn, the file on standard input
and the answers to a file, and prints the least and the median wall time of
each, and the hours batch's least over each day batch's least (the goal: at
most 3).  Every answer of the hours batch is checked against the Python
module's add_hours (the library's span forms, another way through) on the
same wall-clock times, read as daycalc reads them (a time the clocks show
twice its first occurrence), its answers written as daycalc writes them
with the zone's offset from Python's zoneinfo.  Exits 1 when an answer
differs.
"""
import argparse
import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time
import zoneinfo

import numpy as np


def run_times(command, input_path, output_path, runs):
    times = []
    for _ in range(runs):
        with open(input_path, "rb") as source, open(output_path, "wb") as sink:
            start = time.perf_counter()
            subprocess.run(command, stdin=source, stdout=sink, stderr=subprocess.DEVNULL, check=False)
            times.append(time.perf_counter() - start)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    daycalc = os.path.join(args.build, "daycalc", "daycalc")
    sys.path.insert(0, os.path.join(args.build, "lib", f"python3.{sys.version_info.minor}", "dist-packages"))
    import pandas as pd

    import daycount

    n = args.lines
    rng = np.random.default_rng(2029)
    instants = np.datetime64("1992-01-01T00:00", "s") + rng.integers(0, 68 * 365 * 86400, n).astype("timedelta64[s]")
    # The wall-clock times by Python's zoneinfo (the system's zone database;
    # pandas' own zones know no clock changes after 2037).
    zone = zoneinfo.ZoneInfo("America/New_York")
    local = pd.DatetimeIndex([datetime.datetime.fromtimestamp(int(t), zone).replace(tzinfo=None, second=0)
                              for t in instants.astype(np.int64)])
    hours = rng.integers(-2000, 2001, n)
    minutes = rng.integers(0, 60, n)
    times = local.strftime("%Y-%m-%dT%H:%M")
    durations = [f"{'-' if h < 0 else ''}{abs(h)}h{m}m" for h, m in zip(hours, minutes)]
    days = rng.integers(0, 33238, n)
    counts = rng.integers(-1000, 1001, n)
    sessions = np.round(hours / 6.5).astype(int)

    with tempfile.TemporaryDirectory(prefix="hours-batch.") as folder:
        paths = {name: os.path.join(folder, name + ".txt") for name in ("hours", "days", "nyse")}
        with open(paths["hours"], "w") as f:
            f.write("".join(f"{t} {d}\n" for t, d in zip(times, durations)))
        day_text = np.datetime_as_string(np.datetime64("1970-01-01", "D") + days.astype("timedelta64[D]"))
        with open(paths["days"], "w") as f:
            f.write("".join(f"{d} {c}\n" for d, c in zip(day_text, counts)))
        with open(paths["nyse"], "w") as f:
            f.write("".join(f"{t[:10]} {s}\n" for t, s in zip(times, sessions)))
        jobs = {
            "hours": [daycalc, "hours", "--cal", "nyse", "add", "-"],
            "days": [daycalc, "add", "--cal", "ca", "-"],
            "nyse": [daycalc, "add", "--cal", "nyse", "-"],
        }
        results = {name: [] for name in jobs}
        for _ in range(args.runs):  # in turn, so that a busy moment touches all alike
            for name, command in jobs.items():
                results[name] += run_times(command, paths[name], os.path.join(folder, name + ".out"), 1)
        for name, command in jobs.items():
            t = results[name]
            print(f"{name:6} {' '.join(command[1:]):38} least {min(t) * 1e3:7.1f} ms  median "
                  f"{statistics.median(t) * 1e3:7.1f} ms")
        for name in ("days", "nyse"):
            print(f"hours / {name}: {min(results['hours']) / min(results[name]):.2f} (least over least)")

        # Every answer, through the Python module.
        with open(os.path.join(folder, "hours.out")) as f:
            got = f.read().split("\n")[:-1]
        seconds = hours * 3600 + np.where(hours < 0, -1, 1) * minutes * 60
        answers = daycount.add_hours(local.to_numpy().astype("M8[s]"), seconds.astype("timedelta64[s]"), cal="nyse")
        want = []
        for a in answers.astype(datetime.datetime):
            offset = int(a.replace(tzinfo=zone).utcoffset().total_seconds())  # a session's time is never shown twice
            sign, offset = "-" if offset < 0 else "+", abs(offset)
            wall = a.strftime("%Y-%m-%dT%H:%M") + (a.strftime(":%S") if a.second else "")
            want.append(f"{wall}{sign}{offset // 3600:02d}:{offset // 60 % 60:02d}")
        wrong = [i for i in range(n) if got[i] != want[i]]
        if len(got) != n or wrong:
            for i in wrong[:10]:
                print(f"line {i + 1}: {times[i]} {durations[i]}: daycalc {got[i]}, the module {want[i]}")
            print(f"{len(wrong)} of {n} answers differ")
            return 1
        print(f"all {n} answers of the hours batch equal the module's")
    return 0


if __name__ == "__main__":
    sys.exit(main())
