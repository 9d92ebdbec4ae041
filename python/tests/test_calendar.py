"""Calendars: found by name or path, changed by weekend= and holidays=,
listed, pickled; the module's version."""
import datetime
import os
import pickle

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
])
def test_weekend_forms(weekend, weekmask):
    assert daycount.Calendar("none", weekend=weekend).weekmask == weekmask


def test_holidays_are_listed_with_their_names(us):
    listed = us.holidays(2027)
    assert listed[0] == (datetime.date(2027, 1, 1), "New Year's Day")
    assert listed[-1] == (datetime.date(2027, 12, 31), "New Year's Day")  # 2028's, from a Saturday
    assert len(us.holidays(2026, 2028)) == 11 + 12 + 10
    assert daycount.holidays(2027, cal=us) == listed


@pytest.mark.parametrize("given", [
    [("2027-12-27", "Shutdown"), "2027-12-30", np.datetime64("NaT")],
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


@pytest.mark.parametrize("cal", [
    daycount.Calendar("us"),
    daycount.Calendar("ca", weekend="fri,sat"),
    daycount.Calendar(os.path.join(SHIPPED, "us.toml"), holidays=[("2027-12-27", "Shutdown")]),
])
def test_pickles_by_definition(cal):
    again = pickle.loads(pickle.dumps(cal))
    assert repr(again) == repr(cal)
    assert again.holidays(2027) == cal.holidays(2027)
    days = np.arange("2027-01-01", "2028-01-01", dtype="datetime64[D]")
    np.testing.assert_array_equal(daycount.is_working_day(days, cal=again), daycount.is_working_day(days, cal=cal))
    # The definition, not the counts: small whatever the calendar.
    assert len(pickle.dumps(cal)) < 400
