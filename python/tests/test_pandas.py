"""pandas in, pandas out: a Series gives a Series with its index and name,
an Index an Index, a Timestamp a Timestamp; missing days give NaT and
<NA>; two Series align as pandas' arithmetic aligns them; dates with a time
zone count by their own clock."""
import numpy as np
import pandas as pd
import pytest

import daycount

INDEX = pd.Index(["a", "b", "c", "d"], name="invoice")
# Christmas 2027 (a Saturday) is observed on Friday the 24th.
DATES = ["2027-12-23", None, "2027-12-24", "2027-07-05"]


@pytest.fixture
def due():
    return pd.Series(pd.to_datetime(DATES), index=INDEX, name="due")


def test_a_series_gives_a_series_with_its_index_and_name(due, us):
    days = daycount.add(due, 1, cal=us)
    pd.testing.assert_series_equal(
        days, pd.Series(pd.to_datetime(["2027-12-27", None, "2027-12-27", "2027-07-06"]), index=INDEX, name="due"))
    counts = daycount.between(due, "2027-12-31", cal=us)
    pd.testing.assert_series_equal(counts, pd.Series([4, None, 4, 123], index=INDEX, name="due", dtype="Int64"))
    flags = daycount.is_working_day(due, cal=us)
    pd.testing.assert_series_equal(flags, pd.Series([True, None, False, False], index=INDEX, name="due",
                                                    dtype="boolean"))
    # The same dtypes with no day missing.
    assert daycount.between(due.dropna(), "2027-12-31", cal=us).dtype == "Int64"
    assert daycount.is_working_day(due.dropna(), cal=us).dtype == "boolean"
    # The counts of the days present are numpy's.
    present = due.notna().to_numpy()
    np.testing.assert_array_equal(counts[present].to_numpy(np.int64),
                                  daycount.between(due[present].to_numpy(), "2027-12-31", cal=us))


def test_an_index_gives_an_index(us):
    dates = pd.DatetimeIndex(DATES, name="day")
    pd.testing.assert_index_equal(daycount.add(dates, 1, cal=us),
                                  pd.DatetimeIndex(["2027-12-27", None, "2027-12-27", "2027-07-06"], name="day"))
    pd.testing.assert_index_equal(daycount.between("2027-12-20", dates, cal=us),
                                  pd.Index([3, None, 3, -115], dtype="Int64", name="day"))
    working = daycount.is_working_day(dates, cal=us)
    pd.testing.assert_index_equal(working, pd.Index([True, None, False, False], dtype="boolean", name="day"))
    # As a mask, <NA> is False.
    pd.testing.assert_index_equal(dates[working], pd.DatetimeIndex(["2027-12-23"], name="day"))


@pytest.mark.parametrize("dates,expected", [
    (pd.Timestamp("2027-12-23 08:00"), pd.Timestamp("2027-12-27")),
    (pd.Timestamp("2027-12-23 23:30", tz="US/Eastern"), pd.Timestamp("2027-12-27", tz="US/Eastern")),
    (pd.NaT, pd.NaT),
])
def test_a_timestamp_gives_a_timestamp(us, dates, expected):
    got = daycount.add(dates, 1, cal=us)
    assert type(got) is type(expected) and (got is pd.NaT if expected is pd.NaT else got == expected)
    if dates is pd.NaT:
        assert daycount.between(dates, "2027-12-31", cal=us) is pd.NA
        assert daycount.is_working_day(dates, cal=us) is pd.NA
    else:
        assert type(daycount.between(dates, "2027-12-31", cal=us)) is int
        assert daycount.is_working_day(dates, cal=us) is True


def test_two_series_align_as_pandas_arithmetic_does(due, us):
    end = pd.Series(pd.to_datetime(["2027-12-31", "2028-01-31", "2027-12-31"]), index=["c", "e", "a"], name="due")
    counts = daycount.between(due, end, cal=us)
    # pandas' own alignment: the union of the indexes, in its order.
    pd.testing.assert_index_equal(counts.index, (end - due).index)
    assert counts.name == "due"
    assert counts.to_dict() == {"a": 4, "b": pd.NA, "c": 4, "d": pd.NA, "e": pd.NA}
    # Counts of a Series align too: a missing count gives NaT.
    terms = pd.Series([1, 2], index=["d", "a"], name="terms")
    days = daycount.add(due, terms, cal=us)
    assert days.name is None  # two names: none, as pandas gives
    assert days.to_dict() == {"a": pd.Timestamp("2027-12-28"), "b": pd.NaT, "c": pd.NaT,
                              "d": pd.Timestamp("2027-07-06")}
    # The same index needs no alignment, in any order of the rows' values.
    pd.testing.assert_series_equal(daycount.add(due, pd.Series(1, index=INDEX), cal=us), daycount.add(due, 1, cal=us),
                                   check_names=False)


def test_a_series_with_an_array_pairs_them_by_position(due, us):
    got = daycount.add(due, np.array([1, 2, 3, 4]), cal=us)
    assert list(got.index) == list(INDEX) and got.name == "due"
    np.testing.assert_array_equal(got.to_numpy()[[0, 2, 3]].astype("datetime64[D]"),
                                  daycount.add(due.to_numpy()[[0, 2, 3]], [1, 3, 4], cal=us))
    # A DatetimeIndex beside a Series is an array too.
    counts = daycount.between(due, pd.DatetimeIndex(["2027-12-31"] * 4), cal=us)
    assert list(counts.index) == list(INDEX)
    with pytest.raises(ValueError, match="shape mismatch"):
        daycount.add(due, [1, 2], cal=us)
    with pytest.raises(ValueError, match=r"a Series of 4 gives 4 answers, but the arguments broadcast to shape "
                                         r"\(3, 4\)"):
        daycount.add(due, np.ones((3, 1), np.int64), cal=us)


def test_missing_counts_give_nat(due, us):
    terms = pd.Series([1, 2, None, 3], index=INDEX, dtype="Int64")
    got = daycount.add(due, terms, cal=us)
    assert got.isna().tolist() == [False, True, True, False]
    with pytest.raises(ValueError, match=r"n holds <NA>"):
        daycount.add(due, terms, cal=us, out=np.empty(4, "datetime64[D]"))


def test_out_takes_numpys_rules(due, us):
    out = np.zeros(3, np.int64)
    assert daycount.between(due.dropna(), "2027-12-31", cal=us, out=out) is out
    np.testing.assert_array_equal(out, [4, 4, 123])
    with pytest.raises(ValueError, match=r"at index 1: DATE1 is NaT"):
        daycount.between(due, "2027-12-31", cal=us, out=np.zeros(4, np.int64))


def test_dates_with_a_time_zone_count_by_their_own_clock(us):
    # 23:30 on the 23rd in New York is the 24th in UTC: Christmas observed.
    late = pd.Series(pd.to_datetime(["2027-12-23 23:30", "2027-12-24 01:00"]).tz_localize("US/Eastern"))
    assert daycount.is_working_day(late, cal=us).tolist() == [True, False]
    days = daycount.add(late, 1, cal=us)
    assert str(days.dtype) == "datetime64[ns, US/Eastern]"
    assert days.tolist() == [pd.Timestamp("2027-12-27", tz="US/Eastern")] * 2
    # An array of Timestamps, and Python's own aware datetimes, the same way.
    assert daycount.is_working_day(np.array(list(late), dtype=object), cal=us).tolist() == [True, False]
    assert daycount.is_working_day(late[0].to_pydatetime(), cal=us) is True


def test_other_kinds_of_date_columns(us):
    import datetime
    objects = pd.Series([datetime.date(2027, 12, 23), np.nan, "2027-12-24"])
    pd.testing.assert_series_equal(daycount.add(objects, 1, cal=us),
                                   pd.Series(pd.to_datetime(["2027-12-27", None, "2027-12-27"])))
    assert daycount.between(objects, "2027-12-31", cal=us).tolist() == [4, pd.NA, 4]
    assert objects.tolist()[1] is np.nan  # the Series given is left as it was
    strings = pd.Series(["2027-12-23", pd.NA], dtype="string")
    assert daycount.is_working_day(strings, cal=us).tolist() == [True, pd.NA]


def test_a_result_beyond_pandas_days_is_refused(us):
    dates = pd.Series(pd.to_datetime(["2027-12-23", "2262-04-01"]))
    with pytest.raises(ValueError, match=r"at index 1: the result 2262-04-\d\d lies outside the days a pandas "
                                         r"datetime64\[ns\] holds \(1677-09-22 to 2262-04-11\)"):
        daycount.add(dates, 20, cal=us)
    # numpy holds it.
    assert daycount.add(dates.to_numpy(), 20, cal=us)[1] > np.datetime64("2262-04-11")
