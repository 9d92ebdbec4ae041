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

With --split, also times `add --cal ca -` on the `DATE N` lines split
over 1, 2 and 4 processes with `split -n l/K` and the answers joined in
order, and checks that every split gives the answers of one process.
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


def date_text(day):
    return time.strftime("%Y-%m-%d", time.gmtime(day * 86400))


def write_workloads(folder, lines, seed):
    rng = random.Random(seed)
    days = [date_text(rng.randint(FIRST_DAY, LAST_DAY)) for _ in range(lines)]
    others = [date_text(rng.randint(FIRST_DAY, LAST_DAY)) for _ in range(lines)]
    counts = [rng.randint(-1000, 1000) for _ in range(lines)]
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
    """`add --cal ca -` over `parts` processes: split -n l/parts, then the answers joined in order."""
    start = time.perf_counter()
    prefix = os.path.join(folder, "part.")
    subprocess.run(["split", "-n", f"l/{parts}", "-d", source, prefix], check=True)
    names = sorted(n for n in os.listdir(folder) if n.startswith("part.") and not n.endswith(".out"))
    running = []
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "rb") as inp, open(path + ".out", "wb") as out:
            running.append(subprocess.Popen([daycalc, "add", "--cal", "ca", "-"], stdin=inp, stdout=out))
    for p in running:
        if p.wait() != 0:
            raise SystemExit("a part failed")
    with open(target, "wb") as out:
        for name in names:
            with open(os.path.join(folder, name + ".out"), "rb") as part:
                out.write(part.read())
    seconds = time.perf_counter() - start
    for name in names:
        os.remove(os.path.join(folder, name))
        os.remove(os.path.join(folder, name + ".out"))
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
        write_workloads(folder, args.lines, args.seed)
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
            source = os.path.join(folder, "add.txt")
            one = os.path.join(folder, "one")
            run_once([daycalc, "add", "--cal", "ca", "-"], source, one)
            with open(one, "rb") as f:
                expected = f.read()
            split_times = {}
            for _ in range(args.runs):
                for parts in (1, 2, 4):
                    split_times.setdefault(parts, []).append(split_run(daycalc, source, target, parts, folder))
                    with open(target, "rb") as f:
                        if f.read() != expected:
                            print(f"split over {parts}: answers DIFFERENT from one process")
                            return 1
            print("add --cal ca - split over K processes (split -n l/K, answers joined in order), "
                  "answers equal to one process:")
            for parts in (1, 2, 4):
                print(f"  K = {parts}  {ms(split_times[parts])}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
