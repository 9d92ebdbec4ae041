"""The counts on arrays: against numpy's busday functions on the same
weekmask and holidays, as round trips, through every shape of input, and
into out=."""
import datetime

import numpy as np
import pandas as pd
import pytest

import daycount
from conftest import numpy_calendar, random_days

# ---------------------------------------------------------------- against numpy

CROSS_CALENDARS = [
    ("none", {}),
    ("us", {}),
    ("us", {"weekend": "fri,sat", "holidays": ["2027-12-27", "2030-06-14"]}),
    ("ca", {"weekend": "sun"}),
]


@pytest.mark.parametrize("name,changes", CROSS_CALENDARS)
def test_between_is_busday_count_shifted_by_a_day(name, changes):
    # numpy counts [begin, end) either way round; daycount counts
    # (begin, end] forwards and [end, begin) backwards.  So for
    # begin < end it is busday_count(begin + 1, end + 1), else busday_count.
    cal = daycount.Calendar(name, **changes)
    busdays = numpy_calendar(cal)
    rng = np.random.default_rng(7)
    a = random_days(rng, cal, 4000, 1990, 2060)
    b = np.where(rng.random(4000) < 0.3, a + rng.integers(-40, 40, 4000), random_days(rng, cal, 4000, 1990, 2060))
    one = np.timedelta64(1, "D")
    expected = np.where(a < b, np.busday_count(a + one, b + one, busdaycal=busdays),
                        np.busday_count(a, b, busdaycal=busdays))
    np.testing.assert_array_equal(daycount.between(a, b, cal=cal), expected)
    # Both ends: numpy's count to the day after end (backwards: from the day after begin).
    inclusive = np.where(a <= b, np.busday_count(a, b + one, busdaycal=busdays),
                         -np.busday_count(b, a + one, busdaycal=busdays))
    np.testing.assert_array_equal(daycount.between(a, b, cal=cal, inclusive=True), inclusive)


@pytest.mark.parametrize("name,changes", CROSS_CALENDARS)
def test_add_is_busday_offset_rolled_against_the_count(name, changes):
    # numpy rolls a day off before it counts: rolled backward for n > 0 and
    # forward for n < 0, the first day counted is daycount's; n = 0 keeps
    # the date, which busday_offset cannot say.
    cal = daycount.Calendar(name, **changes)
    busdays = numpy_calendar(cal)
    rng = np.random.default_rng(11)
    d = random_days(rng, cal, 4000, 1990, 2060)
    n = rng.integers(-800, 800, 4000)
    expected = np.where(n > 0, np.busday_offset(d, n, roll="backward", busdaycal=busdays),
                        np.where(n < 0, np.busday_offset(d, n, roll="forward", busdaycal=busdays), d))
    np.testing.assert_array_equal(daycount.add(d, n, cal=cal), expected)
    # Calendar days, landing: numpy's rolls on the day reached.
    reached = d + n.astype("timedelta64[D]")
    np.testing.assert_array_equal(daycount.add(d, n, cal=cal, calendar_days=True), reached)
    for land, roll in [("after", "forward"), ("before", "backward")]:
        np.testing.assert_array_equal(daycount.add(d, n, cal=cal, calendar_days=True, land=land),
                                      np.busday_offset(reached, 0, roll=roll, busdaycal=busdays))
    np.testing.assert_array_equal(daycount.is_working_day(d, cal=cal), np.is_busday(d, busdaycal=busdays))


@pytest.mark.parametrize("start", ["2027-01-01", "2027-06-19", "1971-01-01", "9998-12-31"])
def test_add_then_between_gives_the_counts_back(us, start):
    offsets = np.arange(-366, 367)
    offsets = offsets[(start != "1971-01-01") | (offsets >= 0)]
    offsets = offsets[(start != "9998-12-31") | (offsets <= 250)]
    days = daycount.add(start, offsets, cal=us)
    np.testing.assert_array_equal(daycount.between(start, days, cal=us), offsets)
    assert daycount.is_working_day(days[offsets != 0], cal=us).all()


# ---------------------------------------------------------------- shapes, kinds and out=

def test_arguments_broadcast_as_numpys_do(us):
    dates = np.array(["2027-12-23", "2027-12-24"], dtype="datetime64[D]")
    grid = daycount.add(dates, [[0], [1], [2]], cal=us)
    assert grid.shape == (3, 2) and grid.dtype == np.dtype("datetime64[D]")
    np.testing.assert_array_equal(grid[2], np.array(["2027-12-28", "2027-12-28"], dtype="datetime64[D]"))
    # The same element by element.
    for i, n in enumerate([0, 1, 2]):
        for j, d in enumerate(dates):
            assert grid[i, j] == daycount.add(d, n, cal=us)
    counts = daycount.between(dates[:, None], dates[None, :], cal=us)
    # The 24th is Christmas observed: none after the 23rd up to it, and back
    # from the 24th to the 23rd the 23rd itself.
    np.testing.assert_array_equal(counts, [[0, 0], [-1, 0]])
    assert daycount.add(dates, np.int8(1), cal=us).dtype == np.dtype("datetime64[D]")
    assert daycount.add(dates[:0], 1, cal=us).shape == (0,)


@pytest.mark.parametrize("dates,day,count,flag", [
    # numpy's scalars, and text, give numpy's.
    ("2027-12-23", np.datetime64("2027-12-27"), np.int64, np.bool_),
    (np.datetime64("2027-12-23"), np.datetime64("2027-12-27"), np.int64, np.bool_),
    (np.datetime64("2027-12-23T23:59:59", "s"), np.datetime64("2027-12-27"), np.int64, np.bool_),  # any unit: its day
    (np.datetime64("2027-12-23T10", "h"), np.datetime64("2027-12-27"), np.int64, np.bool_),
    # Python's give Python's.
    (datetime.date(2027, 12, 23), datetime.date(2027, 12, 27), int, bool),
    (datetime.datetime(2027, 12, 23, 18, 30), datetime.date(2027, 12, 27), int, bool),
    # pandas' give pandas'.
    (pd.Timestamp("2027-12-23 08:00"), pd.Timestamp("2027-12-27"), int, bool),
])
def test_a_scalar_gives_a_scalar_of_its_kind(us, dates, day, count, flag):
    got = daycount.add(dates, 1, cal=us)
    assert type(got) is type(day) and got == day
    assert type(daycount.between(dates, "2027-12-27", cal=us)) is count
    assert type(daycount.between("2027-12-20", dates, cal=us)) is count
    assert type(daycount.is_working_day(dates, cal=us)) is flag
    # A date of numpy's beside it: the answers are still the scalar's kind.
    assert type(daycount.between(dates, np.datetime64("2027-12-27"), cal=us)) is count
    # Among an array: numpy's array.
    assert isinstance(daycount.add([dates, dates], 1, cal=us), np.ndarray)


@pytest.mark.parametrize("dates", [
    ["2027-12-23", "2027-12-24"],
    [datetime.date(2027, 12, 23), datetime.date(2027, 12, 24)],
    np.array(["2027-12-23T12:00", "2027-12-24T00:00"], dtype="datetime64[m]"),
    pd.Series(pd.to_datetime(["2027-12-23 07:00", "2027-12-24"])),
    pd.DatetimeIndex(["2027-12-23", "2027-12-24"]),
])
def test_arrays_of_every_kind(us, dates):
    np.testing.assert_array_equal(daycount.add(dates, 1, cal=us),
                                  np.array(["2027-12-27", "2027-12-27"], dtype="datetime64[D]"))


def test_nat_in_add_gives_nat(us):
    got = daycount.add(np.array(["2027-12-23", "NaT", "2027-12-24"], dtype="datetime64[D]"), 1, cal=us)
    np.testing.assert_array_equal(got, np.array(["2027-12-27", "NaT", "2027-12-27"], dtype="datetime64[D]"))
    assert np.isnat(daycount.add(np.datetime64("NaT"), 3, cal=us, calendar_days=True, land="after"))
    assert daycount.add(pd.NaT, 3, cal=us, calendar_days=True, land="after") is pd.NaT


@pytest.mark.parametrize("layout", ["contiguous", "strided", "fortran"])
def test_out_receives_the_answers(us, layout):
    dates = np.array([["2027-12-23", "2027-12-24"], ["2027-07-02", "2027-07-05"]], dtype="datetime64[D]")
    expected_days = daycount.add(dates, 1, cal=us)
    expected_counts = daycount.between(dates, "2028-01-01", cal=us)
    expected_flags = daycount.is_working_day(dates, cal=us)
    made = {
        "contiguous": lambda dtype: np.zeros((2, 2), dtype),
        "strided": lambda dtype: np.zeros((2, 4), dtype)[:, ::2],
        "fortran": lambda dtype: np.zeros((2, 2), dtype, order="F"),
    }[layout]
    out = made("datetime64[D]")
    assert daycount.add(dates, 1, cal=us, out=out) is out
    np.testing.assert_array_equal(out, expected_days)
    counts = made(np.int64)
    assert daycount.between(dates, "2028-01-01", cal=us, out=counts) is counts
    np.testing.assert_array_equal(counts, expected_counts)
    flags = made(bool)
    assert daycount.is_working_day(dates, cal=us, out=flags) is flags
    np.testing.assert_array_equal(flags, expected_flags)


def test_out_over_an_input_reads_the_input_as_it_was(us):
    # numpy's ufuncs read an input that out= overlaps as it was before the
    # answers were written, and so does daycount: each answer from its own
    # element, not from the answer written one element before.
    start = np.arange("2027-12-01", "2027-12-21", dtype="datetime64[D]")
    for shift in (1, -1, 3):
        days = start.copy()
        ahead, behind = (days[:-shift], days[shift:]) if shift > 0 else (days[-shift:], days[:shift])
        expected = daycount.add(ahead.copy(), 10, cal=us)
        assert daycount.add(ahead, 10, cal=us, out=behind) is behind
        np.testing.assert_array_equal(behind, expected)
    # The counts, into the memory of the dates (int64 over datetime64), and a
    # broadcast element of the input inside out.
    days = start.copy()
    expected = daycount.between(days[:-1], days[1:], cal=us)
    daycount.between(days[:-1], days[1:], cal=us, out=days.view(np.int64)[1:])
    np.testing.assert_array_equal(days.view(np.int64)[1:], expected)
    days = start.copy()
    expected = daycount.add(days[:1], np.arange(20), cal=us)
    daycount.add(days[:1], np.arange(20), cal=us, out=days)
    np.testing.assert_array_equal(days, expected)
    # In place, element on element: the same answers.
    days = start.copy()
    daycount.add(days, 1, cal=us, out=days)
    np.testing.assert_array_equal(days, daycount.add(start, 1, cal=us))


@pytest.mark.parametrize("step", [2, -1, -3])
def test_rows_of_any_stride_are_read_where_they_lie(us, step):
    # A row of one dimension goes to the library with its own stride (no
    # copy): the answers are those of the same dates in a row of their own.
    days = np.arange("2027-11-01", "2028-02-01", dtype="datetime64[D]")
    counts = np.arange(-46, 46)
    dates, n = days[::step], counts[::step]
    np.testing.assert_array_equal(daycount.add(dates, n, cal=us), daycount.add(dates.copy(), n.copy(), cal=us))
    np.testing.assert_array_equal(daycount.add(dates, n, cal=us, calendar_days=True, land="before"),
                                  daycount.add(dates.copy(), n.copy(), cal=us, calendar_days=True, land="before"))
    ends = dates[::-1]
    np.testing.assert_array_equal(daycount.between(dates, ends, cal=us, inclusive=True),
                                  daycount.between(dates.copy(), ends.copy(), cal=us, inclusive=True))
    np.testing.assert_array_equal(daycount.is_working_day(dates, cal=us), daycount.is_working_day(dates.copy(), cal=us))
    # out= over the memory such a row reads, from its start: it is read as it was.
    memory = days.copy()
    row = memory[::2]
    expected = daycount.add(row.copy(), 5, cal=us)
    daycount.add(row, 5, cal=us, out=memory[:row.size])
    np.testing.assert_array_equal(memory[:row.size], expected)


def test_the_default_calendar_is_us():
    assert daycount.DEFAULT_CALENDAR == "us"
    assert daycount.add("2027-12-23", 1) == np.datetime64("2027-12-27")
    assert daycount.add("2027-12-23", 1, cal="fed") == np.datetime64("2027-12-24")
