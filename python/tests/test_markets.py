"""Dates as markets roll them: adjust, add_period and schedule against
QuantLib 1.29's golden listings (tests/markets/golden/, shared with the
C++ and daycalc tests), numpy's broadcasting and out=, pandas in and out,
joint calendars, and the faults' messages."""
import datetime
import os
import pickle
from collections import defaultdict

import numpy as np
import pandas as pd
import pytest

import daycount

# MARKETS_GOLDEN_DIR names another folder of listings (make_golden.py --full DIR).
GOLDEN = os.environ.get("MARKETS_GOLDEN_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "tests",
                                                              "markets", "golden")
CODES = {"F": "following", "MF": "modified-following", "P": "preceding", "MP": "modified-preceding",
         "N": "nearest", "U": "unadjusted", "HMMF": "half-month-modified-following"}


def golden(name):
    with open(os.path.join(GOLDEN, name)) as f:
        return [line.split() for line in f if line.strip() and not line.startswith("#")]


# ---------------------------------------------------------------- the golden listings

def test_adjust_answers_as_quantlib():
    by_calendar = defaultdict(list)
    for row in golden("adjust.txt"):
        by_calendar[row[0]].append(row)
    assert len(by_calendar) == 4
    for cal, rows in by_calendar.items():
        days = np.array([r[1] for r in rows], dtype="datetime64[D]")
        for k, code in enumerate(CODES):
            inside = np.array([r[2 + k] != "-" for r in rows])
            moves = np.array([int(r[2 + k]) if r[2 + k] != "-" else 0 for r in rows])
            got = daycount.adjust(days[inside], CODES[code], cal=cal)
            np.testing.assert_array_equal(got, days[inside] + moves[inside].astype("timedelta64[D]"),
                                          err_msg=f"{cal} {code}")
            for i in np.flatnonzero(~inside)[:3]:
                with pytest.raises(ValueError, match=r"lies outside the years of calendar"):
                    daycount.adjust(days[i], CODES[code], cal=cal)


def test_add_period_answers_as_quantlib():
    # Each calendar, convention and end of month: its dates and periods as
    # two arrays, a period an element.
    groups = defaultdict(list)
    for row in golden("advance.txt"):
        if row[3] != "-":  # a bare count is add's
            groups[(row[0], row[3], row[4] == "eom")].append(row)
    assert len(groups) > 40
    for (cal, code, eom), rows in groups.items():
        kept = [r for r in rows if r[5] != "-"]
        got = daycount.add_period(np.array([r[1] for r in kept], dtype="datetime64[D]"), [r[2] for r in kept],
                                  CODES[code], end_of_month=eom, cal=cal)
        np.testing.assert_array_equal(got, np.array([r[5] for r in kept], dtype="datetime64[D]"),
                                      err_msg=f"{cal} {code} {eom}")
        for r in rows:
            if r[5] == "-":
                with pytest.raises(ValueError, match=r"lies outside the years of calendar"):
                    daycount.add_period(r[1], r[2], CODES[code], end_of_month=eom, cal=cal)


def test_schedules_are_made_as_quantlib_makes_them():
    kinds = {"R": "regular", "S": "stub"}
    for row in golden("schedule.txt"):
        cal, start, end, every, direction, first, ntl, conv, end_conv, eom = row[:10]
        args = dict(backward=direction == "b", first=None if first == "-" else first,
                    next_to_last=None if ntl == "-" else ntl, convention=CODES[conv],
                    end_convention=CODES[end_conv], end_of_month=eom == "eom", cal=cal)
        if row[11] == "!":
            with pytest.raises(ValueError, match=r"TO '"):
                daycount.schedule(start, end, every, **args)
            continue
        s = daycount.schedule(start, end, every, **args)
        expected = [row[11]] + [d[1:] for d in row[12:]]
        np.testing.assert_array_equal(s.dates, np.array(expected, dtype="datetime64[D]"), err_msg=" ".join(row))
        assert list(s.kinds) == ["start"] + [kinds[d[0]] for d in row[12:]], " ".join(row)


# ---------------------------------------------------------------- numpy, Python and pandas

def test_arrays_broadcast_and_out_takes_the_answers():
    days = np.array(["2023-01-31", "2023-04-28"], dtype="datetime64[D]")
    periods = np.array([["1m"], ["1y"], ["-2w"]])
    got = daycount.add_period(days, periods, cal="nyse")
    assert got.shape == (3, 2)
    np.testing.assert_array_equal(got[0], np.array(["2023-02-28", "2023-05-30"], dtype="datetime64[D]"))
    np.testing.assert_array_equal(got[2], np.array(["2023-01-17", "2023-04-14"], dtype="datetime64[D]"))
    out = np.empty(2, dtype="datetime64[D]")
    assert daycount.adjust(np.array(["2023-06-10", "NaT"], dtype="datetime64[D]"), "preceding", cal="nyse",
                           out=out) is out
    np.testing.assert_array_equal(out, np.array(["2023-06-09", "NaT"], dtype="datetime64[D]"))
    # In place, over the dates themselves.
    days = np.array(["2023-06-10", "2023-06-11"], dtype="datetime64[D]")
    daycount.adjust(days, "nearest", cal="nyse", out=days)
    np.testing.assert_array_equal(days, np.array(["2023-06-09", "2023-06-12"], dtype="datetime64[D]"))
    # A span of many, against one date at a time.
    rng = np.random.default_rng(7)
    many = np.datetime64("1991-01-01") + rng.integers(0, 40000, 5000).astype("timedelta64[D]")
    for convention in daycount.CONVENTIONS:
        one = [daycount.adjust(d, convention, cal="uk+nyse") for d in many[:200]]
        np.testing.assert_array_equal(daycount.adjust(many, convention, cal="uk+nyse")[:200], np.array(one))


def test_python_and_pandas_come_back_as_they_went_in():
    assert daycount.adjust(datetime.date(2023, 6, 10), cal="nyse") == datetime.date(2023, 6, 12)
    assert daycount.add_period(datetime.date(2023, 1, 31), "1m", cal="nyse") == datetime.date(2023, 2, 28)
    index = pd.Index(["a", "b"], name="trade")
    due = pd.Series(pd.to_datetime(["2023-06-10", None]), index=index, name="due")
    pd.testing.assert_series_equal(daycount.adjust(due, cal="nyse"),
                                   pd.Series(pd.to_datetime(["2023-06-12", None]), index=index, name="due"))
    periods = pd.Series(["1m", "3m"], index=index, name="due")
    pd.testing.assert_series_equal(daycount.add_period(due.fillna(pd.Timestamp("2023-01-31")), periods, cal="nyse"),
                                   pd.Series(pd.to_datetime(["2023-07-10", "2023-05-01"]), index=index, name="due"))
    s = daycount.schedule(pd.Timestamp("2023-03-15"), pd.Timestamp("2023-09-15"), "3m", cal="nyse")
    assert isinstance(s.dates, pd.DatetimeIndex) and list(s.dates.strftime("%m-%d")) == ["03-15", "06-15", "09-15"]
    s = daycount.schedule(datetime.date(2023, 3, 15), datetime.date(2023, 9, 15), "3m", cal="nyse")
    assert s.dates == [datetime.date(2023, 3, 15), datetime.date(2023, 6, 15), datetime.date(2023, 9, 15)]
    assert s.kinds == ["start", "regular", "regular"]


# ---------------------------------------------------------------- joint calendars

def test_joint_calendars_are_open_where_each_part_is():
    both = daycount.Calendar("nyse+uk")
    assert (both.name, both.first_year) == ("nyse+uk", 1990)
    days = np.arange(np.datetime64("1999-01-01"), np.datetime64("2101-01-01"))
    np.testing.assert_array_equal(daycount.is_working_day(days, cal=both),
                                  daycount.is_working_day(days, cal="nyse") & daycount.is_working_day(days, cal="uk"))
    assert daycount.holidays(2026, cal=both)[0] == (datetime.date(2026, 1, 1), "New Year's Day (nyse, uk)")
    # joined() of calendars made, a weekend of its own included; pickles by content.
    office = daycount.Calendar("uk", weekend="fri,sat")
    mixed = daycount.joined("nyse", office)
    assert not daycount.is_working_day("2026-01-02", cal=mixed)   # a Friday: office's weekend
    assert not daycount.is_working_day("2026-01-04", cal=mixed)   # a Sunday: nyse's
    again = pickle.loads(pickle.dumps(mixed))
    np.testing.assert_array_equal(daycount.is_working_day(days, cal=again), daycount.is_working_day(days, cal=mixed))
    assert pickle.loads(pickle.dumps(both)).holidays(2026) == both.holidays(2026)
    # x+x and x+none are x.
    assert daycount.joined("uk", "uk", "none").holidays(2026) == daycount.holidays(2026, cal="uk")


# ---------------------------------------------------------------- faults

@pytest.mark.parametrize("call, message", [
    (lambda: daycount.adjust("2023-06-10", "forward"),
     "daycount.adjust: convention 'forward': no such convention; the conventions are following,"),
    (lambda: daycount.adjust("2023-06-10", 3), "daycount.adjust: convention must be a convention's name"),
    (lambda: daycount.add_period("2023-06-10", "3x"), "daycount.add_period: period '3x': 'x' is no unit"),
    (lambda: daycount.add_period("2023-06-10", ["1m", "3x"]), "daycount.add_period: at index 1: period '3x'"),
    (lambda: daycount.add_period("2023-06-10", 3), "daycount.add_period: period must be a period's text"),
    (lambda: daycount.adjust(["2023-06-10", "1900-01-01"], cal="nyse"),
     "daycount.adjust: at index 1: DATE '1900-01-01': outside the years of calendar 'nyse' (1990-9999)"),
    (lambda: daycount.schedule("2023-03-15", "2024-03-31", "0m"), "daycount.schedule: every '0m': not a step forward"),
    (lambda: daycount.schedule("2023-03-15", "2024-03-31", "3m", first="2023-03-15"),
     "daycount.schedule: first '2023-03-15': must lie after FROM (2023-03-15) and before TO (2024-03-31)"),
    (lambda: daycount.schedule("2023-03-15", "2024-03-31", "3m", first="2023-09-01", next_to_last="2023-06-01"),
     "daycount.schedule: next_to_last '2023-06-01': must lie after the first date"),
    (lambda: daycount.schedule("2023-03-15", "2024-03-31", "3m", end_convention="x"),
     "daycount.schedule: end_convention 'x': no such convention"),
    (lambda: daycount.Calendar("nyse+atlantis"), "joint calendar 'nyse+atlantis': unknown calendar 'atlantis'"),
    (lambda: daycount.joined(daycount.Calendar.from_toml('name = "old"\ndescription = "d"\nweekend = []\n'
                                                        'last_year = 1900\n'), "uk"),
     "the calendars 'old' (1583-1900), 'uk' (1978-9999) have no year in common"),
])
def test_faults_say_what_is_wrong(call, message):
    with pytest.raises((ValueError, TypeError)) as e:
        call()
    assert str(e.value).startswith(message) or message in str(e.value), str(e.value)
