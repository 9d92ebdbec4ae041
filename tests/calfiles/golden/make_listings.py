#!/usr/bin/python3
"""Writes the golden listings of the shipped calendars nyse, uk and target:
for each, one YYYY-MM-DD a line, in date order, for every weekday (Monday to
Friday) from the calendar's first_year to 2100 that QuantLib 1.29 calls a
holiday.  Weekends are left out: all three calendars have Saturday and Sunday
off, and QuantLib counts every weekend day as a holiday.

Needs QuantLib's Python bindings (Debian: quantlib-python, with libquantlib0
1.29); run it with Debian's /usr/bin/python3.  The tests do not run it: they
read the listings it wrote, which are kept beside it.

    /usr/bin/python3 tests/calfiles/golden/make_listings.py [--out DIR]

The QuantLib calendar each listing is made with:
- nyse.txt: UnitedStates(NYSE), the New York Stock Exchange's closing days
  (not Settlement, the federal holidays, nor GovernmentBond, the bond
  market's days).
- uk.txt: UnitedKingdom(Settlement), QuantLib's settlement calendar: the days
  banks in England and Wales do not settle, that is the bank holidays (its
  documentation takes them from the UK government's bank holiday list).  In
  1.29 UnitedKingdom(Exchange), the London Stock Exchange, has the same rules
  and gives the same days in every year listed; Settlement is the one that
  stands for the bank holidays should the two ever part.
- target.txt: TARGET(), the euro area's payment system.

A listing holds QuantLib's answer even where QuantLib is wrong; the days on
which a shipped calendar and QuantLib differ are named by the test that reads
these listings.
"""
import argparse
import datetime
import os
import sys

try:
    import QuantLib as ql
except ImportError:
    sys.exit("make_listings.py: needs QuantLib's Python bindings (Debian package quantlib-python)")

LAST_YEAR = 2100
QUANTLIB_VERSION = "1.29"

# (file, QuantLib calendar, the shipped calendar's first_year)
LISTINGS = [
    ("nyse.txt", ql.UnitedStates(ql.UnitedStates.NYSE), 1990),
    ("uk.txt", ql.UnitedKingdom(ql.UnitedKingdom.Settlement), 1978),
    ("target.txt", ql.TARGET(), 1999),
]


def weekday_holidays(calendar, first_year, last_year):
    """The weekdays from 1 January of first_year to 31 December of last_year
    that the calendar calls holidays, in date order."""
    day = datetime.date(first_year, 1, 1)
    end = datetime.date(last_year, 12, 31)
    one = datetime.timedelta(days=1)
    out = []
    while day <= end:
        if day.weekday() < 5 and calendar.isHoliday(ql.Date(day.day, day.month, day.year)):
            out.append(day)
        day += one
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)),
                        help="folder to write the listings to (default: this script's folder)")
    parser.add_argument("--any-version", action="store_true",
                        help=f"run with a QuantLib other than {QUANTLIB_VERSION}")
    args = parser.parse_args()
    if ql.__version__ != QUANTLIB_VERSION and not args.any_version:
        sys.exit(f"make_listings.py: QuantLib {ql.__version__} found; the listings are made with "
                 f"{QUANTLIB_VERSION} (--any-version to go on)")
    for name, calendar, first_year in LISTINGS:
        days = weekday_holidays(calendar, first_year, LAST_YEAR)
        with open(os.path.join(args.out, name), "w", encoding="ascii", newline="\n") as f:
            f.writelines(d.isoformat() + "\n" for d in days)
        print(f"{name}: {len(days)} days, {first_year} to {LAST_YEAR} ({calendar.name()})")


if __name__ == "__main__":
    main()
