#!/usr/bin/env python3
"""make_golden.py - the golden listings of tests/markets/golden/, answered by
QuantLib 1.29, the reference users compare market dates with.

Run by hand after a build, with an interpreter that imports QuantLib
(Debian: python3-quantlib), from the top of the source tree:

    python3 tests/markets/make_golden.py                # rewrites tests/markets/golden/
    python3 tests/markets/make_golden.py --full DIR     # the whole comparison, into DIR

and then, for --full, the listings checked by the tests' own reader:

    MARKETS_GOLDEN_DIR=DIR build/tests/markets/markets_tests --gtest_filter='Golden*'

QuantLib is asked on a BespokeCalendar given our own days off (daycalc days
--off), so that both answer over the same calendar: what is compared is the
conventions, the periods and the schedules, not the holiday rules.  The
listings (one case a line, '#' lines are comments):

  adjust.txt    CAL DATE M1 .. M7: DATE moved by each convention in the order
                of markets/conventions.h, as days from DATE; '-' where the
                answer lies outside the calendar's years
  advance.txt   CAL DATE PERIOD CONV EOM ANSWER: PERIOD 3m, 2w, 1y, 10d (calendar
                days), or a bare N for N working days (QuantLib's advance in
                Days; CONV and EOM '-'); EOM 'eom' or '-'; ANSWER a date or '-'
  schedule.txt  CAL FROM TO EVERY DIR FIRST NEXT_TO_LAST CONV END_CONV EOM :
                the dates, each after the first with R or S before it (the
                period ending on it regular, or a stub); or '! FIELD' for a
                refused request

Conventions are written F MF P MP N U HMMF.  Where our answer differs from
QuantLib's by a rule of ours, the listing holds our answer and the counts
of each rule applied are printed at the end:

  outside     an answer (or the day a period reaches) outside the calendar's
              years: refused, where QuantLib's calendar goes on without days off
  repeated    a schedule of QuantLib's that lists one day twice: the later
              goes (the earlier when the later is TO)

The same listings feed daycalc's tests (tests/daycalc/markets_test.cpp) and
the Python module's (python/tests/test_markets.py), which read
MARKETS_GOLDEN_DIR too.  Joint calendars are compared by joint_check.py.
"""

import argparse
import datetime
import os
import random
import subprocess
import sys
from collections import Counter

import QuantLib as ql

CALENDARS = ["nyse", "uk", "target", "us"]
FIRST = 1990  # the years compared: from 1990 (or the calendar's first) to 2100
LAST = 2100
QL_LAST = 2199  # QuantLib's last year

CONVENTIONS = [  # in the order of markets/conventions.h
    ("F", ql.Following),
    ("MF", ql.ModifiedFollowing),
    ("P", ql.Preceding),
    ("MP", ql.ModifiedPreceding),
    ("N", ql.Nearest),
    ("U", ql.Unadjusted),
    ("HMMF", ql.HalfMonthModifiedFollowing),
]
QL_CONVENTION = dict(CONVENTIONS)
UNITS = {"d": ql.Days, "w": ql.Weeks, "m": ql.Months, "y": ql.Years}
EPOCH = datetime.date(1970, 1, 1)

rules_applied = Counter()
VERBOSE = False  # --verbose: each case a rule changed, on standard error


def to_ql(day):
    return ql.Date(day.day, day.month, day.year)


def from_ql(date):
    return datetime.date(date.year(), date.month(), date.dayOfMonth())


def iso(day):
    return day.isoformat()


class Ours:
    """A calendar of ours: its years, and QuantLib's calendar of its days off."""

    def __init__(self, daycalc, name, years):
        self.name = name
        self.first_year, self.last_year = years
        self.first = datetime.date(self.first_year, 1, 1)
        self.last = datetime.date(self.last_year, 12, 31)
        listing = subprocess.run(
            [daycalc, "days", "--off", iso(self.first), f"{min(self.last_year, QL_LAST)}-12-31", "--cal", name],
            check=True, capture_output=True, text=True).stdout
        self.ql = ql.BespokeCalendar(f"our {name}")
        weekend = set()
        self.days_off = set()
        for line in listing.splitlines():
            date, what = line.split(" ", 1)
            day = datetime.date.fromisoformat(date)
            self.days_off.add(day)
            if what == "weekend":
                weekend.add(day.weekday())
            else:
                self.ql.addHoliday(to_ql(day))
        for w in weekend:
            self.ql.addWeekend([ql.Monday, ql.Tuesday, ql.Wednesday, ql.Thursday, ql.Friday, ql.Saturday,
                                ql.Sunday][w])
        # A weekend day of ours that is off only as a holiday stays a
        # holiday of QuantLib's calendar too.

    def inside(self, day):
        return self.first <= day <= self.last

    def compared_days(self):
        day = max(self.first, datetime.date(FIRST, 1, 1))
        while day.year <= LAST:
            yield day
            day += datetime.timedelta(days=1)


def calendars(daycalc):
    listing = subprocess.run([daycalc, "calendars"], check=True, capture_output=True, text=True).stdout
    years = {}
    for line in listing.splitlines():
        name, span = line.split("\t")[:2]
        first, last = span.split("-")
        years[name] = (int(first), int(last))
    return {name: Ours(daycalc, name, years[name]) for name in CALENDARS}


# ---------------------------------------------------------------- adjust

def adjust_line(cal, day):
    moves = []
    for _, convention in CONVENTIONS:
        answer = from_ql(cal.ql.adjust(to_ql(day), convention))
        if cal.inside(answer):
            moves.append(str((answer - day).days))
        else:
            rules_applied["outside"] += 1
            moves.append("-")
    return f"{cal.name} {iso(day)} " + " ".join(moves)


def adjust_sample(cal, rng):
    """Where the conventions differ: every day of 2024 (its weekends,
    holidays, month ends and mid-months), the holidays of a few more years
    with the days around them, the calendar's first days, and days at
    random."""
    days = {datetime.date(2024, 1, 1) + datetime.timedelta(days=k) for k in range(366)}
    first = max(cal.first, datetime.date(FIRST, 1, 1))
    days.update(first + datetime.timedelta(days=k) for k in range(7))
    years = {first.year + 1, 2001, 2020, 2100}
    for day in cal.days_off:
        if day.year in years and day.weekday() < 5:
            days.update(day + datetime.timedelta(days=k) for k in (-1, 0, 1))
    days.update(rng.sample(cal.days, 100))
    return sorted(d for d in days if cal.inside(d) and FIRST <= d.year <= LAST)


# ---------------------------------------------------------------- advance

def advance_case(cals, rng):
    while True:
        cal = cals[rng.choice(CALENDARS)]
        day = rng.choice(cal.days)
        unit = rng.choice("dwmyn")
        n = rng.randint(1, 120) * (-1 if rng.random() < 0.25 else 1)
        if unit in "my" and rng.random() < 0.02:
            n = 0
        code, convention = rng.choice(CONVENTIONS)
        eom = rng.random() < 0.5
        if unit == "n":
            try:
                answer = from_ql(cal.ql.advance(to_ql(day), n, ql.Days))
            except RuntimeError:
                continue
            period, code, eom_text = str(n), "-", "-"
        else:
            try:
                reached = from_ql(to_ql(day) + ql.Period(n, UNITS[unit]))
                if unit == "d":
                    answer = from_ql(cal.ql.adjust(to_ql(reached), convention))
                else:
                    answer = from_ql(cal.ql.advance(to_ql(day), ql.Period(n, UNITS[unit]), convention, eom))
            except RuntimeError:  # beyond QuantLib's years
                continue
            if reached.year > QL_LAST - 1 or answer.year > QL_LAST - 1:
                continue
            period, eom_text = f"{n}{unit}", "eom" if eom else "-"
            if not cal.inside(reached):
                answer = None
        if answer is not None and not cal.inside(answer):
            answer = None
        if answer is None:
            rules_applied["outside"] += 1
        return f"{cal.name} {iso(day)} {period} {code} {eom_text} {iso(answer) if answer else '-'}"


# ---------------------------------------------------------------- schedules

STEPS = ["1w", "2w", "4w", "13w", "10d", "30d", "1m", "1m", "2m", "3m", "3m", "3m", "4m", "6m", "6m", "12m",
         "1y", "1y", "2y"]


def month_end(day):
    return datetime.date(day.year + day.month // 12, day.month % 12 + 1, 1) - datetime.timedelta(days=1)


def schedule_case(cals, rng, longest_years):
    cal = cals[rng.choice(CALENDARS)]
    start = max(cal.first, datetime.date(FIRST, 1, 1)) + datetime.timedelta(days=10)
    span_days = (datetime.date(2090, 12, 31) - start).days
    from_ = start + datetime.timedelta(days=rng.randrange(span_days))
    if rng.random() < 0.3:  # end-of-month starts
        from_ = month_end(from_) - datetime.timedelta(days=rng.choice([0, 0, 1, 2]))
    to = from_ + datetime.timedelta(days=rng.randint(1, int(longest_years * 365.25)))
    if rng.random() < 0.3:
        to = month_end(to) - datetime.timedelta(days=rng.choice([0, 0, 1, 2]))
    if to <= from_:
        to = from_ + datetime.timedelta(days=1)
    every = rng.choice(STEPS)
    step = ql.Period(int(every[:-1]), UNITS[every[-1]])
    backward = rng.random() < 0.5
    eom = rng.random() < 0.5
    code, convention = rng.choice(CONVENTIONS)
    end_code, end_convention = (code, convention) if rng.random() < 0.5 else rng.choice(CONVENTIONS)
    gap = (to - from_).days
    first = ntl = None
    if gap > 2 and rng.random() < 0.25:
        first = from_ + datetime.timedelta(days=rng.randint(1, min(gap - 1, 200)))
    if gap > 2 and rng.random() < 0.25:
        low = (first - from_).days + 1 if first else 1
        if low <= gap - 1:
            ntl = to - datetime.timedelta(days=rng.randint(1, min(gap - low, 200)))
    head = (f"{cal.name} {iso(from_)} {iso(to)} {every} {'b' if backward else 'f'} "
            f"{iso(first) if first else '-'} {iso(ntl) if ntl else '-'} {code} {end_code} {'eom' if eom else '-'}")
    try:
        s = ql.Schedule(to_ql(from_), to_ql(to), step, cal.ql, convention, end_convention,
                        ql.DateGeneration.Backward if backward else ql.DateGeneration.Forward, eom,
                        to_ql(first) if first else ql.Date(), to_ql(ntl) if ntl else ql.Date())
    except RuntimeError as e:
        if "degenerate single date" in str(e):
            return head + " : ! to"
        raise
    dates = [from_ql(d) for d in s.dates()]
    regular = [None] + [s.isRegular(i) for i in range(1, len(dates))]
    if any(not cal.inside(d) for d in dates):
        return None  # not asked for: the cases stay inside the years
    kept = [(dates[0], None)]
    for i in range(1, len(dates)):
        if dates[i] > kept[-1][0]:
            kept.append((dates[i], regular[i]))
        elif i + 1 == len(dates) and len(kept) > 1:
            kept[-1] = (dates[i], regular[i])
    if len(kept) != len(dates):
        rules_applied["repeated"] += 1
        if VERBOSE:
            print(f"repeated: {head} : QuantLib " + " ".join(map(iso, dates)), file=sys.stderr)
    if len(kept) < 2:
        return head + " : ! to"
    body = " ".join(iso(d) if r is None else ("R" if r else "S") + iso(d) for d, r in kept)
    return head + " : " + body


# ---------------------------------------------------------------- the listings

def write(path, header, lines):
    with open(path, "w") as f:
        f.write(header)
        for line in lines:
            f.write(line + "\n")
    print(f"{path}: {len(lines)} cases, {os.path.getsize(path)} bytes")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--daycalc", default="build/daycalc/daycalc")
    parser.add_argument("--full", metavar="DIR", help="the whole comparison into DIR instead of the sample")
    parser.add_argument("--seed", type=int, default=20231)
    parser.add_argument("--verbose", action="store_true", help="show each schedule a rule of ours changed")
    args = parser.parse_args()
    global VERBOSE
    VERBOSE = args.verbose
    if ql.__version__ != "1.29":
        sys.exit(f"make_golden.py: QuantLib {ql.__version__}, not 1.29")
    rng = random.Random(args.seed)
    cals = calendars(args.daycalc)
    for cal in cals.values():
        cal.days = list(cal.compared_days())
    out = args.full or os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
    os.makedirs(out, exist_ok=True)
    full = args.full is not None
    made_by = f"# Made by tests/markets/make_golden.py{' --full' if full else ''} (seed {args.seed}) with " \
              f"QuantLib {ql.__version__}.\n"

    lines = []
    for name in CALENDARS:
        cal = cals[name]
        days = cal.days if full else adjust_sample(cal, rng)
        lines.extend(adjust_line(cal, d) for d in days)
    write(os.path.join(out, "adjust.txt"),
          made_by + "# CAL DATE and DATE moved by F MF P MP N U HMMF, in days ('-': outside the years)\n", lines)

    count = 100_000 if full else 1_500
    write(os.path.join(out, "advance.txt"),
          made_by + "# CAL DATE PERIOD CONV EOM ANSWER (a bare N: N working days; '-': outside the years)\n",
          [advance_case(cals, rng) for _ in range(count)])

    count = 10_000 if full else 150
    lines = []
    while len(lines) < count:
        line = schedule_case(cals, rng, 40 if full else 5)
        if line is not None:
            lines.append(line)
    write(os.path.join(out, "schedule.txt"),
          made_by + "# CAL FROM TO EVERY DIR FIRST NEXT_TO_LAST CONV END_CONV EOM : D0 {R|S}D1 ... | ! FIELD\n",
          lines)
    print("our rules applied:", dict(rules_applied) or "none")


if __name__ == "__main__":
    main()
