"""Calendars: found by name or path, changed by weekend= and holidays=,
listed, pickled; the module's version."""
import datetime
import os
import pickle
import subprocess
import sys

import numpy as np
import pytest

import daycount
from conftest import SHIPPED


def test_version_is_the_projects():
    assert daycount.__version__ == os.environ["DAYCOUNT_EXPECTED_VERSION"]


@pytest.mark.parametrize("source,name,first_year", [
    ("us", "us", 1971),
    ("fed", "fed", 1583),
    ("CA", "ca", 1583),
    (os.path.join(SHIPPED, "us.toml"), "us", 1971),
])
def test_found_as_cal_finds_them(source, name, first_year):
    cal = daycount.Calendar(source)
    assert (cal.name, cal.first_year, cal.last_year, cal.weekmask) == (name, first_year, 9999, "1111100")


@pytest.mark.parametrize("weekend,weekmask", [
    ("fri,sat", "1111001"),
    ("Friday, Saturday", "1111001"),
    ("none", "1111111"),
    ("0111111", "0111111"),
    ([1, 1, 1, 1, 1, 0, 0], "1111100"),
    ((True,) * 6 + (False,), "1111110"),
    ([True, True, True, True, True, False, False], "1111100"),
    # The weekmask of numpy's busday functions, as numpy takes it.
    (np.array([1, 1, 1, 1, 0, 0, 1], dtype=bool), "1111001"),
    (np.array([0, 1, 1, 1, 1, 1, 0], dtype=np.int8), "0111110"),
])
def test_weekend_forms(weekend, weekmask):
    cal = daycount.Calendar("none", weekend=weekend)
    assert cal.weekmask == weekmask
    days = np.arange("2027-01-01", "2027-03-01", dtype="datetime64[D]")
    np.testing.assert_array_equal(daycount.is_working_day(days, cal=cal), np.is_busday(days, weekmask=weekmask))


def test_holidays_are_listed_with_their_names(us):
    listed = us.holidays(2027)
    assert listed[0] == (datetime.date(2027, 1, 1), "New Year's Day")
    assert listed[-1] == (datetime.date(2027, 12, 31), "New Year's Day")  # 2028's, from a Saturday
    assert len(us.holidays(2026, 2028)) == 11 + 12 + 10
    assert daycount.holidays(2027, cal=us) == listed
    # Any whole number: numpy's too.
    assert us.holidays(np.int64(2027)) == listed
    assert daycount.holidays(np.uint16(2026), 2028, cal=us) == us.holidays(2026, 2028)


@pytest.mark.parametrize("given", [
    [("2027-12-27", "Shutdown"), "2027-12-30", ("2027-12-30", "")],
    [(datetime.date(2027, 12, 27), "Shutdown"), datetime.date(2027, 12, 30)],
    np.array(["2027-12-30", "2027-12-27"], dtype="datetime64[D]"),
])
def test_extra_days_off_count_as_holidays(us, given):
    office = daycount.Calendar("us", holidays=given)
    assert daycount.between("2027-12-23", "2027-12-31", cal=office) == daycount.between(
        "2027-12-23", "2027-12-31", cal=us) - 2
    names = dict(office.holidays(2027))
    assert names[datetime.date(2027, 12, 30)] == "Day off"


def test_extra_days_from_a_file(tmp_path):
    path = tmp_path / "days.txt"
    path.write_text("# the office\n2027-12-27 Shutdown\n\n2027-12-30\n")
    assert daycount.read_holidays(path) == [(datetime.date(2027, 12, 27), "Shutdown"),
                                            (datetime.date(2027, 12, 30), "Day off")]
    office = daycount.Calendar("us", holidays=str(path))
    assert not daycount.is_working_day("2027-12-27", cal=office)


# ---------------------------------------------------------------- as text, pickled, as repr

def made(tmp_path):
    """Calendars of every making: found by name, from a file by a relative
    path (written into tmp_path, the folder the test runs in), with another
    weekend, with extra days (a long list too), and from text."""
    (tmp_path / "office.toml").write_text(
        'name = "office"\ndescription = "us and a shutdown"\nextends = "us"\n'
        '[[holiday]]\nname = "Shutdown"\ndate = 2027-12-27\n')
    long_list = np.arange("2030-01-01", "2032-01-01", dtype="datetime64[D]")
    return [
        daycount.Calendar("us"),
        daycount.Calendar("ca", weekend="fri,sat"),
        daycount.Calendar("office.toml", weekend=[1, 1, 1, 1, 0, 0, 1], holidays=[("2027-12-28", "Party"), "2027-12-30"]),
        daycount.Calendar("uk", holidays=long_list),
        # Narrower years than its base's, whose single days and removals before them give none.
        daycount.Calendar.from_toml((tmp_path / "office.toml").read_text().replace('"us"', '"uk"\nfirst_year = 2000\n'
                                                                                   'last_year = 2040'), "mine.toml"),
    ]


def same_days(a, b):
    days = np.arange("2026-01-01", "2033-01-01", dtype="datetime64[D]")
    np.testing.assert_array_equal(daycount.is_working_day(days, cal=a), daycount.is_working_day(days, cal=b))
    assert a.holidays(2027) == b.holidays(2027)
    assert (a.name, a.weekmask, a.first_year, a.last_year) == (b.name, b.weekmask, b.first_year, b.last_year)


def test_toml_reads_back_to_the_same_calendar(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    for cal in made(tmp_path):
        text = cal.toml()
        assert text.startswith("name = ")
        again = daycount.Calendar.from_toml(text, "again.toml")
        assert again.origin == "again.toml" and again.toml() == text
        same_days(again, cal)
    # The extra days are marked, so that they stay where they are.
    assert "date = 2027-12-28\nextra = true\n" in made(tmp_path)[2].toml()


def test_pickles_by_content_and_unpickles_without_the_file(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    cals = made(tmp_path)
    pickled = pickle.dumps(cals)
    # Elsewhere, with the file gone: another folder and another process.
    (tmp_path / "office.toml").unlink()
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    monkeypatch.chdir(elsewhere)
    for cal, again in zip(cals, pickle.loads(pickled)):
        same_days(again, cal)
        assert repr(again) == repr(cal)
    script = ("import pickle, sys, daycount\n"
              "cals = pickle.loads(sys.stdin.buffer.read())\n"
              "print([int(daycount.between('2027-12-23', '2027-12-31', cal=c)) for c in cals])\n")
    run = subprocess.run([sys.executable, "-c", script], input=pickled, capture_output=True, cwd=elsewhere,
                         env={**os.environ, "XDG_CONFIG_HOME": str(elsewhere)}, check=True)
    assert run.stdout.decode().strip() == str([int(daycount.between("2027-12-23", "2027-12-31", cal=c)) for c in cals])
    # What the module pickled before (the definition) still unpickles.
    class Before:
        def __reduce__(self):
            return (daycount.Calendar._define, ("us", "1111001", [(20814, "Shutdown")]))
    before = pickle.loads(pickle.dumps(Before()))
    assert repr(before) == "daycount.Calendar('us', weekend='1111001', holidays=[('2026-12-27', 'Shutdown')])"
    # The text, not the count's index: about as long as the text.
    assert len(pickle.dumps(cals[0])) < len(cals[0].toml()) + 200


def test_repr_is_python_that_makes_the_calendar_again(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    cals = made(tmp_path)
    assert repr(cals[0]) == "daycount.Calendar('us')"
    assert repr(cals[1]) == "daycount.Calendar('ca', weekend='1111001')"
    assert repr(cals[2]) == ("daycount.Calendar('office.toml', weekend='1111001', "
                             "holidays=[('2027-12-28', 'Party'), '2027-12-30'])")
    assert repr(cals[3]).startswith("daycount.Calendar('uk', holidays=['2030-01-01', '2030-01-02', ")
    assert repr(cals[4]).startswith("daycount.Calendar.from_toml('name = \"office\"\\n")
    for cal in cals:
        again = eval(repr(cal), {"daycount": daycount})
        assert again.toml() == cal.toml() and repr(again) == repr(cal)


# Runs of days that reach two years past their rule's year: every day of
# them is a day off, one date at a time and a whole array at once.
HEAD = 'name = "far"\ndescription = "runs into the year after the next"\nweekend = []\n'
CLOSED = HEAD + '[[holiday]]\nname = "Closed"\nmonth = 12\nday = 31\noffset = 1\ndays = 366\nfrom = 2025\nto = 2025\n'
CLOSURE = HEAD + '[[holiday]]\nname = "Closure"\ndate = 2025-12-31\noffset = 180\ndays = 366\n'


def test_runs_that_reach_two_years_on():
    closed = daycount.Calendar.from_toml(CLOSED, "closed.toml")
    assert not daycount.is_working_day("2027-01-01", cal=closed)
    assert daycount.is_working_day("2027-01-02", cal=closed)
    assert [str(d) for d, _ in closed.holidays(2027)] == ["2027-01-01"]
    closure = daycount.Calendar.from_toml(CLOSURE, "closure.toml")
    assert daycount.between("2026-06-01", "2027-06-30", cal=closure, inclusive=True) == 29
    begins, ends = np.full(100, np.datetime64("2026-06-01")), np.full(100, np.datetime64("2027-06-30"))
    assert (daycount.between(begins, ends, cal=closure, inclusive=True) == 29).all()
    days = [d for d, _ in closure.holidays(2027)]
    assert (len(days), str(days[0]), str(days[-1])) == (180, "2027-01-01", "2027-06-29")
