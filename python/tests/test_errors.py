"""Every fault: its exception type and numpy-style message, naming the
function, the element and the value."""
import numpy as np
import pytest

import daycount

YEARS = r"outside the years of calendar 'us' \(1971-9999\)"

CASES = [
    # (call, exception, message pattern)
    (lambda: daycount.add("1960-01-01", 1), ValueError, r"^daycount\.add: DATE '1960-01-01': " + YEARS + "$"),
    (lambda: daycount.add(["2027-01-01", "1960-01-01"], 1), ValueError,
     r"^daycount\.add: at index 1: DATE '1960-01-01': " + YEARS),
    (lambda: daycount.add([["2027-01-01"], ["2027-01-02"]], [1, 9_000_000]), ValueError,
     r"^daycount\.add: at index \(0, 1\): the result of 2027-01-01 9000000 lies " + YEARS),
    (lambda: daycount.add(np.datetime64("-2000-01-01"), 1), ValueError, r"DATE '-2000-01-01': " + YEARS),
    (lambda: daycount.between(["2027-01-01", "NaT"], "2027-02-01"), ValueError,
     r"^daycount\.between: at index 1: DATE1 is NaT \(not a time\)$"),
    (lambda: daycount.between("2027-01-01", ["2027-02-01", "10000-01-01"]), ValueError,
     r"^daycount\.between: at index 1: DATE2 '10000-01-01': " + YEARS),
    (lambda: daycount.is_working_day(["NaT"]), ValueError, r"at index 0: DATE is NaT"),
    (lambda: daycount.holidays(1970), ValueError, r"^YEAR '1970': " + YEARS),
    (lambda: daycount.holidays(2028, 2027), ValueError, r"^LAST_YEAR '2027': before YEAR 2028$"),
    (lambda: daycount.add(["2027-01-01"] * 2, [1, 2, 3]), ValueError, r"shape mismatch"),
    (lambda: daycount.add("2027-01-01", 1.5), TypeError, r"^daycount\.add: n must be whole numbers .* not float64$"),
    (lambda: daycount.add("2027-01-01", True), TypeError, r"not bool$"),
    (lambda: daycount.add(20270101, 1), TypeError, r"^daycount\.add: dates must be dates .* not int64$"),
    (lambda: daycount.add("2027-13-01", 1), ValueError, r"2027-13-01"),
    (lambda: daycount.add("2027-01-01", 1, land="next", calendar_days=True), ValueError,
     r"^daycount\.add: land must be 'any', 'after' or 'before', not 'next'$"),
    (lambda: daycount.add("2027-01-01", 1, land="after"), ValueError, r"land= needs calendar_days=True"),
    (lambda: daycount.add("2027-01-01", 1, out=[None]), TypeError, r"out must be a numpy array, not list"),
    (lambda: daycount.add("2027-01-01", [1, 2], out=np.empty(2, np.int64)), TypeError,
     r"out must have dtype datetime64\[D\], not int64"),
    (lambda: daycount.between("2027-01-01", ["2027-01-02"], out=np.empty(2, np.int64)), ValueError,
     r"out has shape \(2,\), the answers \(1,\)"),
    (lambda: daycount.add("2027-01-01", 1, cal=3), TypeError, r"cal must be a Calendar, a name or a path, not int"),
    (lambda: daycount.Calendar("nowhere-such"), ValueError, r"^unknown calendar 'nowhere-such' \(known: fed, ca, none, "),
    (lambda: daycount.Calendar("none", weekend="frx"), ValueError, r"^weekend 'frx': 'frx' is no day name"),
    (lambda: daycount.Calendar("none", weekend="0000000"), ValueError, r"every day of the week would be a day off"),
    (lambda: daycount.Calendar("none", weekend=[1, 1, 1]), ValueError, r"a list of seven 1s and 0s"),
    (lambda: daycount.Calendar("us", holidays=["1960-01-01"]), ValueError,
     r"^extra day off '1960-01-01': " + YEARS),
    (lambda: daycount.Calendar("us", holidays=[("2027-01-01", 5)]), TypeError, r"neither a date nor a \(date, name\)"),
    (lambda: daycount.read_holidays("/nonexistent/days.txt"), ValueError,
     r"^cannot read /nonexistent/days\.txt: No such file or directory$"),
]


@pytest.mark.parametrize("call,exception,pattern", CASES)
def test_fault(call, exception, pattern):
    with pytest.raises(exception, match=pattern):
        call()


def test_a_bad_line_names_file_and_line(tmp_path):
    path = tmp_path / "days.txt"
    path.write_text("2027-12-24\n\n2027-02-29 Leap\n")
    with pytest.raises(ValueError, match=r"days\.txt:3: date '2027-02-29': February 2027 has 28 days$"):
        daycount.read_holidays(path)
