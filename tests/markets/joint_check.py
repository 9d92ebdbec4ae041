#!/usr/bin/env python3
"""joint_check.py - our joint calendars against QuantLib 1.29's
JointCalendar with JoinHolidays, on every day of 1999-2100, for every pair
of shipped calendars.  Run by hand after a build, with an interpreter that
imports QuantLib (Debian: python3-quantlib), from the top of the source
tree:

    python3 tests/markets/joint_check.py              # the pairs of the shipped calendars
    python3 tests/markets/joint_check.py --native     # and beside QuantLib's own calendars

Two comparisons:

  bespoke   Each part as QuantLib's BespokeCalendar given that calendar's
            days off alone (daycalc days --off --cal PART), joined by
            QuantLib; against daycalc days --off --cal A+B.  What is
            compared is the joining: each part observing its holidays off
            its own weekend and placing its substitute days among its own
            holidays, the union of the days off.  Expected: no difference.
  native    (--native) QuantLib's own calendars of nyse, uk, target and us
            (UnitedStates NYSE, UnitedKingdom Settlement, TARGET,
            UnitedStates GovernmentBond... as below) joined by QuantLib,
            against ours: every difference must be a difference of one part
            alone (our part's days off against QuantLib's part's), which
            the report names; a difference no part explains is a fault of
            the joining.

Exit status 0 when every difference is explained.
"""

import argparse
import datetime
import itertools
import subprocess
import sys

import QuantLib as ql

FIRST, LAST = datetime.date(1999, 1, 1), datetime.date(2100, 12, 31)
WEEKDAYS = [ql.Monday, ql.Tuesday, ql.Wednesday, ql.Thursday, ql.Friday, ql.Saturday, ql.Sunday]

# QuantLib's own calendars standing for ours, where it has one.
NATIVE = {
    "nyse": lambda: ql.UnitedStates(ql.UnitedStates.NYSE),
    "uk": lambda: ql.UnitedKingdom(ql.UnitedKingdom.Settlement),
    "target": lambda: ql.TARGET(),
    "us": lambda: ql.UnitedStates(ql.UnitedStates.FederalReserve),
}


def to_ql(day):
    return ql.Date(day.day, day.month, day.year)


def days_off(daycalc, cal, first=FIRST, last=LAST):
    """Our days off of first..last: {date: what}."""
    out = subprocess.run([daycalc, "days", "--off", first.isoformat(), last.isoformat(), "--cal", cal],
                         check=True, capture_output=True, text=True).stdout
    off = {}
    for line in out.splitlines():
        date, what = line.split(" ", 1)
        off[datetime.date.fromisoformat(date)] = what
    return off


def years(daycalc):
    listing = subprocess.run([daycalc, "calendars"], check=True, capture_output=True, text=True).stdout
    spans = {}
    for line in listing.splitlines():
        name, span = line.split("\t")[:2]
        first, last = span.split("-")
        spans[name] = (int(first), int(last))
    return spans


def bespoke(name, off):
    """QuantLib's calendar of our days off: the weekdays off in every week as
    its weekend, the rest as holidays."""
    cal = ql.BespokeCalendar(f"our {name}")
    weekend = {d.weekday() for d, what in off.items() if what.startswith("weekend")}
    for w in weekend:
        cal.addWeekend(WEEKDAYS[w])
    for d, what in off.items():
        if d.weekday() not in weekend:
            cal.addHoliday(to_ql(d))
    return cal


def every_day(first, last):
    day = first
    while day <= last:
        yield day
        day += datetime.timedelta(days=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--daycalc", default="build/daycalc/daycalc")
    parser.add_argument("--native", action="store_true", help="also beside QuantLib's own calendars")
    args = parser.parse_args()
    if ql.__version__ != "1.29":
        sys.exit(f"joint_check.py: QuantLib {ql.__version__}, not 1.29")
    spans = years(args.daycalc)
    names = sorted(spans)
    ours = {n: days_off(args.daycalc, n) for n in names}
    unexplained = 0
    print(f"bespoke: {len(names) * (len(names) + 1) // 2} pairs of {', '.join(names)}, "
          f"{FIRST.year}-{LAST.year}")
    for a, b in itertools.combinations_with_replacement(names, 2):
        first = max(FIRST, datetime.date(max(spans[a][0], spans[b][0]), 1, 1))
        last = min(LAST, datetime.date(min(spans[a][1], spans[b][1]), 12, 31))
        joint = ql.JointCalendar(bespoke(a, ours[a]), bespoke(b, ours[b]), ql.JoinHolidays)
        both = days_off(args.daycalc, f"{a}+{b}", first, last)
        differences = [d for d in every_day(first, last) if joint.isBusinessDay(to_ql(d)) == (d in both)]
        print(f"  {a}+{b}: {(last - first).days + 1} days, {len(differences)} differences")
        for d in differences[:5]:
            print(f"    {d}: QuantLib {'open' if joint.isBusinessDay(to_ql(d)) else 'closed'}, "
                  f"ours {both.get(d, 'open')}")
        unexplained += len(differences)

    if args.native:
        print("native: QuantLib's own calendars joined, each difference by the part that differs")
        for a, b in itertools.combinations_with_replacement(sorted(NATIVE), 2):
            qa, qb = NATIVE[a](), NATIVE[b]()
            joint = ql.JointCalendar(qa, qb, ql.JoinHolidays)
            first = max(FIRST, datetime.date(max(spans[a][0], spans[b][0]), 1, 1))
            both = days_off(args.daycalc, f"{a}+{b}", first, LAST)
            explained, left = {}, []
            for d in every_day(first, LAST):
                q = to_ql(d)
                if joint.isBusinessDay(q) != (d in both):
                    continue
                # The parts that differ on d, each alone.
                by = [p for p, qp in ((a, qa), (b, qb)) if qp.isBusinessDay(q) == (d in ours[p])]
                if by:
                    explained[" and ".join(sorted(set(by)))] = explained.get(" and ".join(sorted(set(by))), 0) + 1
                else:
                    left.append(d)
            print(f"  {a}+{b}: {sum(explained.values())} differences, each one of "
                  + (", ".join(f"{p} alone ({n})" for p, n in sorted(explained.items())) or "none")
                  + f"; unexplained {len(left)}")
            for d in left[:5]:
                print(f"    {d}: unexplained")
            unexplained += len(left)
    print("unexplained differences:", unexplained)
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
