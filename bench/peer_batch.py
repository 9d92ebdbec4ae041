#!/usr/bin/python3
"""daycalc's batch path beside pandas and numpy on files of queries.

    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 bench/peer_batch.py \\
        [--build BUILD_DIR] [--lines N] [--seed S] [--repeats R] [--daycalc-repeats D]
        [--workloads short,long]

Generates, for each workload, N lines "DATE,COUNT" (default 1,000,000; a
fixed seed), and times, each the best of R runs (default 3; daycalc's the
best of D, default 30: a run of some 25 ms meets the noise of a shared
machine as a run of seconds does not; before each run its output of the
run before is removed and the files are written back, outside the time),
the same job three ways, in one run of the script:

  short     dates uniform over 1970-01-01 .. 2060-12-31, counts uniform in
            -1000 .. 1000 working days: where numpy and pandas are at their
            fastest (their time grows with the count);
  long      dates uniform over 1583-01-01 .. 9999-12-31, counts uniform in
            -100,000 .. 100,000, turned the other way where a count would
            leave the range of dates (no date lies within 150,000 days, more
            than 100,000 working days, of an end in the direction of its
            count);

  daycalc   `daycalc add --cal ca -`, the file on standard input, the
            answers to a file: the whole process, from its start to its
            exit;
  pandas    the file read by pandas' C reader (read_csv), the dates made
            numpy dates, numpy's busday_offset over a busdaycalendar of the
            same holidays, the answers written as one buffer of text;
  numpy     the file read by numpy as bytes, the dates and counts taken
            from their places in each line, then busday_offset and the
            answers written as for pandas;

and checks that all three give the same answer to every line.  The holidays
for the peers are daycalc's own: `daycalc holidays --cal ca --format csv
1583 9999`.  A peer's time is its reading, counting and writing in this
process (the interpreter, numpy and pandas already loaded, the calendar
made); each stage's share of its best run is printed beside it.

busday_offset rolls a start that is a day off before it counts: rolling it
'backward' for a count above 0 and 'forward' for one below makes the first
day counted the first working day after (before) the start, which is
daycalc's rule; so the peers make one call on the lines of positive counts
and one on those of negative counts, each line counted once.  A count of 0
keeps the start unchanged, working day or not, which busday_offset cannot
say, so the peers keep those dates themselves.

The answers are written as daycalc writes them, a date and a line end a
line, formatted by numpy into one buffer of bytes (digits from tables of
the years and of the months and days) and written at once: pandas' own
writer (to_csv) takes some ten times as long for the same text, and
numpy's savetxt longer still.
"""
import argparse
import io
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

# Per workload: the first and last date, the most working days either way,
# and the calendar days near an end of the range where a count turns.
WORKLOADS = {
    "short": (np.datetime64("1970-01-01"), np.datetime64("2060-12-31"), 1000, 0),
    "long": (np.datetime64("1583-01-01"), np.datetime64("9999-12-31"), 100_000, 150_000),
}


def generate(path, lines, seed, workload):
    first, last, most, margin = WORKLOADS[workload]
    rng = np.random.default_rng(seed)
    span = int((last - first).astype(int))
    offsets = rng.integers(0, span + 1, size=lines)
    counts = rng.integers(-most, most + 1, size=lines)
    counts = np.where((counts < 0) & (offsets < margin), -counts, counts)
    counts = np.where((counts > 0) & (offsets > span - margin), -counts, counts)
    dates = first + offsets.astype("timedelta64[D]")
    text = np.char.add(np.char.add(np.datetime_as_string(dates, unit="D"), ","), counts.astype(str))
    with open(path, "w") as f:
        f.write("\n".join(text.tolist()))
        f.write("\n")


def holidays(daycalc):
    out = subprocess.run([daycalc, "holidays", "--cal", "ca", "--format", "csv", "1583", "9999"],
                         check=True, capture_output=True, text=True).stdout
    return pd.read_csv(io.StringIO(out))["date"].to_numpy(dtype="datetime64[D]")


def offsets(dates, counts, calendar):
    """daycalc's add over numpy's busday_offset: one call for the positive
    counts, one for the negative, a count of 0 keeping its date."""
    result = dates.copy()
    ahead, back = counts > 0, counts < 0
    result[ahead] = np.busday_offset(dates[ahead], counts[ahead], roll="backward", busdaycal=calendar)
    result[back] = np.busday_offset(dates[back], counts[back], roll="forward", busdaycal=calendar)
    return result


# The text of the years 0000..9999, and of "-MM-DD" at MONTH * 32 + DAY.
YEAR_TEXT = np.array([list(b"%04d" % year) for year in range(10000)], dtype=np.uint8)
MONTH_DAY_TEXT = np.zeros((13 * 32, 6), dtype=np.uint8)
for _month in range(1, 13):
    for _day in range(1, 32):
        MONTH_DAY_TEXT[_month * 32 + _day] = list(b"-%02d-%02d" % (_month, _day))


def write_dates(path, dates):
    """The dates as lines of YYYY-MM-DD, formatted into one buffer."""
    months = dates.astype("datetime64[M]")
    years, month = np.divmod(months.astype(np.int64), 12)
    day = (dates - months).astype(np.int64) + 1
    text = np.empty((len(dates), 11), dtype=np.uint8)
    text[:, :4] = YEAR_TEXT[years + 1970]
    text[:, 4:10] = MONTH_DAY_TEXT[(month + 1) * 32 + day]
    text[:, 10] = ord("\n")
    text.tofile(path)


def read_numpy(path):
    """The dates and counts of the lines DATE,COUNT of a file, read by
    numpy: each date from the ten bytes that start its line, each count
    (a sign, then digits) from the byte after the comma to the line end."""
    text = np.fromfile(path, dtype=np.uint8)
    ends = np.flatnonzero(text == ord("\n"))
    starts = np.concatenate(([0], ends[:-1] + 1))
    dates = np.lib.stride_tricks.sliding_window_view(text, 10)[starts].view("S10").ravel().astype("datetime64[D]")
    first = starts + 11
    negative = text[first] == ord("-")
    place = first + negative
    counts = np.zeros(len(starts), dtype=np.int64)
    for _ in range(int((ends - place).max())):
        digit = place < ends
        counts = np.where(digit, counts * 10 + text[np.minimum(place, ends)].astype(np.int64) - ord("0"), counts)
        place += digit
    return dates, np.where(negative, -counts, counts)


def read_pandas(path):
    """The same by pandas' C reader (its dates as bytes, made numpy dates:
    pandas' own timestamps end in 2262)."""
    frame = pd.read_csv(path, header=None, names=["date", "n"], dtype={"date": "S10", "n": np.int64},
                        engine="c", na_filter=False)
    return frame["date"].to_numpy().astype("S10").astype("datetime64[D]"), frame["n"].to_numpy()


def run_daycalc(daycalc, source, target):
    with open(source, "rb") as inp, open(target, "wb") as out:
        subprocess.run([daycalc, "add", "--cal", "ca", "-"], stdin=inp, stdout=out, check=True)


def run_peer(read, source, target, calendar):
    """read, count, write; the seconds of each."""
    start = time.perf_counter()
    dates, counts = read(source)
    read_end = time.perf_counter()
    result = offsets(dates, counts, calendar)
    count_end = time.perf_counter()
    write_dates(target, result)
    return read_end - start, count_end - read_end, time.perf_counter() - count_end


def best(repeats, job, target):
    """The least time of `repeats` runs of job, which writes `target`, and
    the seconds of the stages job returns for that run: the file of the run
    before is removed, and the files written back, before the clock starts."""
    runs = []
    for _ in range(repeats):
        if os.path.exists(target):
            os.remove(target)
        os.sync()
        start = time.perf_counter()
        stages = job()
        runs.append((time.perf_counter() - start, stages))
    return min(runs, key=lambda run: run[0])


def compare(workload, lines, repeats, daycalc_repeats, seed, daycalc, calendar, tmp):
    """Times the three on one workload; the seconds of each, and the number of peers that differ."""
    source = os.path.join(tmp, workload + ".csv")
    generate(source, lines, seed, workload)
    answers = {name: os.path.join(tmp, workload + "." + name + ".out") for name in ("daycalc", "pandas", "numpy")}
    jobs = {
        "daycalc": lambda: run_daycalc(daycalc, source, answers["daycalc"]),
        "pandas": lambda: run_peer(read_pandas, source, answers["pandas"], calendar),
        "numpy": lambda: run_peer(read_numpy, source, answers["numpy"], calendar),
    }
    runs = {name: best(daycalc_repeats if name == "daycalc" else repeats, job, answers[name])
            for name, job in jobs.items()}
    seconds = {name: run[0] for name, run in runs.items()}
    texts = {}
    for name, path in answers.items():
        with open(path) as f:
            texts[name] = f.read().splitlines()

    failures = 0
    for name in ("pandas", "numpy"):
        if len(texts[name]) != lines or len(texts["daycalc"]) != lines:
            print(f"{workload}: {name}: {len(texts[name])} answers, daycalc {len(texts['daycalc'])}, for {lines} lines")
            failures += 1
            continue
        differ = [i for i, (a, b) in enumerate(zip(texts["daycalc"], texts[name])) if a != b]
        if differ:
            i = differ[0]
            print(f"{workload}: {name}: {len(differ)} answers differ from daycalc's; line {i + 1}: {texts[name][i]} "
                  f"against {texts['daycalc'][i]}")
            failures += 1
    first, last, most, _ = WORKLOADS[workload]
    print(f"{workload}: {lines} lines of DATE,COUNT (calendar ca, dates {first} .. {last}, counts up to +-{most}), "
          f"best of {daycalc_repeats} (daycalc) and of {repeats}:")
    for name in ("daycalc", "pandas", "numpy"):
        ratio = seconds[name] / seconds["daycalc"]
        stages = runs[name][1]
        shares = "" if stages is None else "  (read {:.3f}, count {:.3f}, write {:.3f} s)".format(*stages)
        print(f"  {name:8} {seconds[name]:9.3f} s  {seconds[name] / lines * 1e9:9.0f} ns a line"
              f"  {ratio:6.1f} x daycalc's time{shares}")
    print(f"  answers: " + ("all three agree" if failures == 0 else "DIFFERENT"))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=20261224)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--daycalc-repeats", type=int, default=30)
    parser.add_argument("--workloads", default="short,long", help="short, long, or both (short,long)")
    args = parser.parse_args()
    daycalc = os.path.join(args.build, "daycalc", "daycalc")
    calendar = np.busdaycalendar(weekmask="1111100", holidays=holidays(daycalc))
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for workload in args.workloads.split(","):
            failures += compare(workload, args.lines, args.repeats, args.daycalc_repeats, args.seed, daycalc,
                                calendar, tmp)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
