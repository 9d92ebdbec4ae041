#!/usr/bin/python3
"""Whole runs of daycalc's batches beside `cat` of the same bytes.

    /usr/bin/python3 bench/batch_runs.py [--build BUILD_DIR] [--lines N] [--runs R] [--split]

Writes the workloads of the batch goals to a temporary folder: N lines
(default 1,000,000) of `DATE N` (dates uniform over 1970-2060, counts
uniform in -1000..1000), `DATE1 DATE2`, `DATE`, and a CSV file of
`id,start,n` rows; fixed seeds.  Then runs each job R times (default 15)
with the file on standard input and the output to a file in the same
folder, as a shell's `<` and `>` would, and prints the least, the median
and the most wall time of the runs, with `cat` of the same input to the
same output beside them: the floor of reading and writing those bytes.
The jobs run one after another, alternating, so that a busy moment of the
machine touches them alike.

With --split, also times `add --cal ca -` on files of --split-lines lines
of `DATE N` (default 10,000,000), of the short counts above and of the
long counts of bench/peer_batch.py, split over 1, 2 and 4 processes,
process i of K reading its share with `split -n l/i/K` (cut at line ends,
to a pipe) and the answers joined in order with `cat`, the whole from the
start of the first to the joined file, and checks that every split gives
the answers of one process.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

FIRST_DAY = 0  # 1970-01-01, in days
LAST_DAY = 33237  # 2060-12-31
# The long counts of bench/peer_batch.py: dates over the whole range, counts
# up to 100,000 working days either way, turned where they would leave it.
RANGE_FIRST, RANGE_LAST = -141349, 2932896  # 1583-01-01, 9999-12-31
LONG_MOST, LONG_MARGIN = 100_000, 150_000


def date_text(day):
    return time.strftime("%Y-%m-%d", time.gmtime(day * 86400))


def date_of(day):
    """YYYY-MM-DD of a day from 1970-01-01, for any day of 1583-9999."""
    # Days from 0000-03-01, then the era, the year of the era, the day of the year.
    z = day + 719468
    era, doe = divmod(z, 146097)
    yoe = (doe - doe // 1460 + doe // 36524 - doe // 146096) // 365
    doy = doe - (365 * yoe + yoe // 4 - yoe // 100)
    mp = (5 * doy + 2) // 153
    d = doy - (153 * mp + 2) // 5 + 1
    m = mp + 3 if mp < 10 else mp - 9
    return f"{yoe + era * 400 + (m <= 2):04d}-{m:02d}-{d:02d}"


def long_lines(rng, lines):
    text = []
    for _ in range(lines):
        day = rng.randint(RANGE_FIRST, RANGE_LAST)
        n = rng.randint(-LONG_MOST, LONG_MOST)
        if (n < 0 and day - RANGE_FIRST < LONG_MARGIN) or (n > 0 and RANGE_LAST - day < LONG_MARGIN):
            n = -n
        text.append(f"{date_of(day)} {n}\n")
    return "".join(text)


def write_workloads(folder, lines, seed, split_lines):
    rng = random.Random(seed)
    days = [date_text(rng.randint(FIRST_DAY, LAST_DAY)) for _ in range(lines)]
    others = [date_text(rng.randint(FIRST_DAY, LAST_DAY)) for _ in range(lines)]
    counts = [rng.randint(-1000, 1000) for _ in range(lines)]
    if split_lines:
        with open(os.path.join(folder, "split-short.txt"), "w") as f:
            for _ in range(split_lines // lines):
                f.write("".join(f"{d} {n}\n" for d, n in zip(days, counts)))
            rest = split_lines % lines
            f.write("".join(f"{d} {n}\n" for d, n in zip(days[:rest], counts[:rest])))
        with open(os.path.join(folder, "split-long.txt"), "w") as f:
            f.write(long_lines(rng, split_lines))
    files = {
        "add.txt": "".join(f"{d} {n}\n" for d, n in zip(days, counts)),
        "between.txt": "".join(f"{d} {e}\n" for d, e in zip(days, others)),
        "check.txt": "".join(f"{d}\n" for d in days),
        "add.csv": "id,start,n\n" + "".join(f"{i},{d},{n}\n" for i, (d, n) in enumerate(zip(days, counts))),
    }
    for name, text in files.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def run_once(argv, source, target):
    with open(source, "rb") as inp, open(target, "wb") as out:
        start = time.perf_counter()
        subprocess.run(argv, stdin=inp, stdout=out, check=True)
        return time.perf_counter() - start


def split_run(daycalc, source, target, parts, folder):
    """`add --cal ca -` over `parts` processes, process i reading its share
    with `split -n l/i/parts` (which writes no file), the answers joined in
    order with cat."""
    start = time.perf_counter()
    running = []
    outputs = [os.path.join(folder, f"part.{i}.out") for i in range(1, parts + 1)]
    for i, output in enumerate(outputs, start=1):
        with open(output, "wb") as out:
            share = subprocess.Popen(["split", "-n", f"l/{i}/{parts}", source], stdout=subprocess.PIPE)
            running.append(subprocess.Popen([daycalc, "add", "--cal", "ca", "-"], stdin=share.stdout, stdout=out))
            share.stdout.close()
            running.append(share)
    for p in running:
        if p.wait() != 0:
            raise SystemExit("a part failed")
    with open(target, "wb") as out:
        subprocess.run(["cat"] + outputs, stdout=out, check=True)
    seconds = time.perf_counter() - start
    for output in outputs:
        os.remove(output)
    return seconds


def ms(values):
    values = sorted(values)
    return f"{values[0] * 1e3:6.1f} {statistics.median(values) * 1e3:6.1f} {values[-1] * 1e3:6.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--seed", type=int, default=20261224)
    parser.add_argument("--split", action="store_true")
    parser.add_argument("--split-lines", type=int, default=10_000_000)
    args = parser.parse_args()
    daycalc = os.path.abspath(os.path.join(args.build, "daycalc", "daycalc"))
    jobs = [
        ("add --cal ca -", ["add", "--cal", "ca", "-"], "add.txt"),
        ("add --cal ca --calendar-days -", ["add", "--cal", "ca", "--calendar-days", "-"], "add.txt"),
        ("between --cal ca -", ["between", "--cal", "ca", "-"], "between.txt"),
        ("check --cal ca -", ["check", "--cal", "ca", "-"], "check.txt"),
        ("add --cal ca --csv (result column)",
         ["add", "--cal", "ca", "--csv", "--date-column", "start", "--count-column", "n"], "add.csv"),
    ]
    with tempfile.TemporaryDirectory() as folder:
        write_workloads(folder, args.lines, args.seed, args.split_lines if args.split else 0)
        target = os.path.join(folder, "out")
        times = {}
        for _ in range(args.runs):
            for name, argv, source in jobs:
                path = os.path.join(folder, source)
                times.setdefault(name, []).append(run_once([daycalc] + argv, path, target))
                times.setdefault("cat " + source, []).append(run_once(["cat"], path, target))
        print(f"{args.lines} lines, {args.runs} runs each; wall time in ms: least, median, most")
        for name, _, source in jobs:
            print(f"  {name:36} {ms(times[name])}    cat {source:12} {ms(times['cat ' + source])}")

        if args.split:
            for workload, what in (("short", "short counts, 1970-2060"),
                                   ("long", "counts up to +-100,000 over 1583-9999")):
                source = os.path.join(folder, f"split-{workload}.txt")
                one = os.path.join(folder, "one")
                run_once([daycalc, "add", "--cal", "ca", "-"], source, one)
                with open(one, "rb") as f:
                    expected = f.read()
                split_times = {}
                for _ in range(args.runs):
                    split_times.setdefault(0, []).append(
                        run_once([daycalc, "add", "--cal", "ca", "-"], source, target))
                    for parts in (1, 2, 4):
                        split_times.setdefault(parts, []).append(
                            split_run(daycalc, source, target, parts, folder))
                        with open(target, "rb") as f:
                            if f.read() != expected:
                                print(f"{workload}, split over {parts}: answers DIFFERENT from one process")
                                return 1
                print(f"add --cal ca - on {args.split_lines} lines ({what}) over K processes, process i reading "
                      "its share with split -n l/i/K, the answers joined in order with cat; answers equal to one "
                      "process:")
                print(f"  one process, no split  {ms(split_times[0])}")
                for parts in (1, 2, 4):
                    print(f"  K = {parts}                  {ms(split_times[parts])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
