"""Working days on numpy arrays: the day count of the daycount programs.

Dates are numpy ``datetime64[D]`` arrays, or anything numpy makes one of:
strings, ``datetime.date`` and ``datetime.datetime`` objects, lists of them,
pandas Series and DatetimeIndex, datetime64 of any unit (taken as the day
it falls on).  Every array argument broadcasts with the others as numpy's
do, a scalar in gives a scalar out, and ``out=`` takes an array for the
answers.  The loops run in C++ without the GIL, so threads count at once.

>>> import daycount
>>> daycount.add("2027-12-23", 1)              # Christmas 2027 is observed on Friday the 24th
numpy.datetime64('2027-12-27')
>>> daycount.between("2027-02-01", "2027-02-28")   # the days after Feb 1 up to Feb 28
18
>>> daycount.between("2027-02-01", "2027-02-28", inclusive=True)
19
>>> daycount.is_working_day(["2027-07-05", "2027-07-06"])
array([False,  True])
>>> daycount.holidays(2027)[0]
(datetime.date(2027, 1, 1), "New Year's Day")

The calendar is ``cal=``: a ``Calendar``, or a name or path as daycalc's
``--cal`` takes it (read once per process and kept); by default
``DEFAULT_CALENDAR``, daycalc's default, "us".

Where daycount differs from numpy's busday functions: ``between`` counts the
days after ``begin`` up to and including ``end`` (``busday_count`` counts
from ``begin`` up to but not including ``end``), and backwards minus those
from ``end`` up to but not including ``begin`` (as ``busday_count``);
``add(d, 0)`` is ``d`` even on a day off, and a count from a day off starts
there (``busday_offset`` refuses both by default).  A date outside the
calendar's years raises ValueError naming the element's index and the date.
"""

import datetime as _datetime
import os as _os
import threading as _threading

import numpy as _np

from . import _daycount as _core

__version__ = _core.__version__
DEFAULT_CALENDAR = _core.DEFAULT_CALENDAR

__all__ = ["Calendar", "add", "between", "is_working_day", "holidays", "read_holidays", "DEFAULT_CALENDAR"]

_EPOCH_ORDINAL = _datetime.date(1970, 1, 1).toordinal()
_LANDS = {"any": 0, "after": 1, "before": 2}


def _date_of(day):
    return _datetime.date.fromordinal(day + _EPOCH_ORDINAL)


class Calendar:
    """A calendar of working days: weekend days, years, holidays.

    ``Calendar(name)`` finds the calendar as daycalc's ``--cal`` does: the
    built-in "fed", "ca" and "none", or NAME.toml in the user's calendar
    folder (~/.config/daycount/calendars) or the installed one (shipped:
    "us"); a name with a "/" or ending in ".toml" is a path.

    ``weekend=`` replaces its weekend days: a comma list of day names or
    their first three letters ("fri,sat"), "none", or numpy's weekmask,
    seven digits from Monday with 1 for a working day ("1111100") or a list
    of seven such numbers.  ``holidays=`` adds days off: a list of dates,
    or of (date, name) pairs, or the path of a file of them as daycalc's
    ``--holidays`` reads it (one ``YYYY-MM-DD [name]`` a line).

    A Calendar cannot change.  It pickles by its definition (its name or
    path, its weekend and its extra days), so it travels to other
    processes, and machines, that find the same calendar by that name.

    >>> office = Calendar("us", weekend="fri,sat", holidays=[("2027-12-27", "Shutdown")])
    >>> office.weekmask
    '1111001'
    >>> add("2027-12-23", 1, cal=office)
    numpy.datetime64('2027-12-28')
    """

    __slots__ = ("_core",)

    def __init__(self, name=DEFAULT_CALENDAR, *, weekend=None, holidays=None):
        self._core = _core.Calendar(_os.fspath(name), _weekend_text(weekend), _extra_days(holidays))

    @classmethod
    def _define(cls, source, weekend, extra_days):
        self = cls.__new__(cls)
        self._core = _core.Calendar(source, weekend, extra_days)
        return self

    def __reduce__(self):
        c = self._core
        return (Calendar._define, (c.source, c.weekend_given, c.extra_days))

    def __repr__(self):
        c = self._core
        parts = [repr(c.source)]
        if c.weekend_given is not None:
            parts.append(f"weekend={c.weekend_given!r}")
        if c.extra_days:
            parts.append(f"holidays=[{len(c.extra_days)} days]")
        return f"daycount.Calendar({', '.join(parts)})"

    name = property(lambda self: self._core.name, doc="Its name: 'us', or the file's name for its calendar.")
    description = property(lambda self: self._core.description, doc="One line about it.")
    origin = property(lambda self: self._core.origin, doc="'built in', or the file it was read from.")
    first_year = property(lambda self: self._core.first_year, doc="The first year it counts in.")
    last_year = property(lambda self: self._core.last_year, doc="The last year it counts in.")
    weekmask = property(lambda self: self._core.weekmask,
                        doc="Its weekend as numpy's weekmask: seven digits from Monday, 1 a working day.")

    def holidays(self, first_year, last_year=None):
        """The holidays observed in first_year .. last_year (by default
        first_year alone): a list of (datetime.date, name), by date, two
        holidays of one day in the order of the calendar's rules."""
        return _holiday_list(self._core, first_year, last_year)


def _holiday_list(core, first_year, last_year):
    last_year = first_year if last_year is None else last_year
    return [(_date_of(day), name) for day, name in core.holidays(int(first_year), int(last_year))]


# ---------------------------------------------------------------- the calendars by name

# The calendars found by name, kept for the process: the one program-wide
# state of the module (_forget_calendars empties it).
_named = {}
_named_lock = _threading.Lock()


def _forget_calendars():
    with _named_lock:
        _named.clear()


def _calendar(cal, function):
    if cal is None:
        cal = DEFAULT_CALENDAR
    if isinstance(cal, Calendar):
        return cal._core
    if isinstance(cal, (str, _os.PathLike)):
        key = _os.fspath(cal)
        with _named_lock:
            found = _named.get(key)
            if found is None:
                found = _named[key] = Calendar(key)._core
        return found
    raise TypeError(f"daycount.{function}: cal must be a Calendar, a name or a path, not {type(cal).__name__}")


def _weekend_text(weekend):
    if weekend is None or isinstance(weekend, str):
        return weekend
    mask = list(weekend)
    if len(mask) != 7 or any(not isinstance(x, (bool, int, _np.integer)) or int(x) not in (0, 1) for x in mask):
        raise ValueError(f"weekend {weekend!r}: a list of seven 1s and 0s from Monday, 1 a working day")
    return "".join(str(int(x)) for x in mask)


def _extra_days(holidays):
    if holidays is None:
        return []
    if isinstance(holidays, (str, _os.PathLike)):
        return _core.read_extra_days(_os.fspath(holidays))
    pairs = [h if isinstance(h, (tuple, list)) else (h, "") for h in holidays]
    for h in pairs:
        if len(h) != 2 or not isinstance(h[1], str):
            raise TypeError(f"holidays: {h!r} is neither a date nor a (date, name) pair")
    if not pairs:
        return []
    days = _days([d for d, _ in pairs], "Calendar", "holidays").astype(_np.int64)
    return [(int(day), name or _core.EXTRA_DAY_NAME) for day, (_, name) in zip(days.tolist(), pairs)
            if day != _np.iinfo(_np.int64).min]


# ---------------------------------------------------------------- arguments

def _days(x, function, what):
    """x as datetime64[D] (any other unit taken as its day)."""
    a = _np.asarray(x)
    if a.dtype.kind == "M":
        return a.astype("datetime64[D]", copy=False)
    if a.dtype.kind in "US":
        return a.astype("datetime64[D]")
    if a.dtype.kind == "O":
        # pandas' Timestamp and NaT say their datetime64 as asm8.
        return _np.asarray(_asm8(a), dtype="datetime64[D]")
    raise TypeError(f"daycount.{function}: {what} must be dates (datetime64, datetime.date or text), "
                    f"not {a.dtype}")


_asm8 = _np.frompyfunc(lambda x: getattr(x, "asm8", x), 1, 1)


def _counts(x, function):
    a = _np.asarray(x)
    if a.dtype.kind not in "iu":
        raise TypeError(f"daycount.{function}: n must be whole numbers of days (an integer dtype), not {a.dtype}")
    if a.dtype.kind == "u" and a.size and a.max() > _np.iinfo(_np.int64).max:
        raise ValueError(f"daycount.{function}: n holds {a.max()}, more days than any count reaches")
    return a.astype(_np.int64, copy=False)


def _flat(a, shape):
    """a as one C-contiguous int64 row: one element when it broadcasts as a scalar."""
    a = a.view(_np.int64) if a.dtype.kind == "M" else a
    if a.size == 1:
        return _np.ascontiguousarray(a.reshape(1))
    return _np.ascontiguousarray(_np.broadcast_to(a, shape)).reshape(-1)


def _result(out, shape, dtype, function):
    """The array the answers go to, and what to return."""
    if out is None:
        return _np.empty(shape, dtype), None
    if not isinstance(out, _np.ndarray):
        raise TypeError(f"daycount.{function}: out must be a numpy array, not {type(out).__name__}")
    if out.dtype != _np.dtype(dtype):
        raise TypeError(f"daycount.{function}: out must have dtype {_np.dtype(dtype)}, not {out.dtype}")
    if out.shape != shape:
        raise ValueError(f"daycount.{function}: out has shape {out.shape}, the answers {shape}")
    if out.flags.c_contiguous and out.flags.writeable:
        return out, out
    return _np.empty(shape, dtype), out


def _finish(result, out, scalar, fault, shape, function):
    if fault is not None:
        index, message = fault
        where = f"at index {index}: " if len(shape) == 1 else (
            f"at index {tuple(int(i) for i in _np.unravel_index(index, shape))}: " if shape else "")
        raise ValueError(f"daycount.{function}: {where}{message}")
    if out is not None:
        if out is not result:
            out[...] = result
        return out
    return result[()] if scalar else result


def _flat_out(result):
    return result.reshape(-1).view(_np.int64) if result.dtype.kind == "M" else result.reshape(-1)


# ---------------------------------------------------------------- the counts

def add(dates, n, *, cal=None, calendar_days=False, land="any", out=None):
    """The date n working days from each date: datetime64[D].

    For n > 0 the n-th working day after the date, for n < 0 the -n-th
    before it; the date itself is never counted, so it need not be a
    working day, and n = 0 gives it unchanged.  With calendar_days=True, n
    calendar days, then a day off lands as ``land`` says: "any" (where it
    is), "after" (the next working day) or "before" (the previous one),
    the day itself tried first.  ``dates`` and ``n`` (whole numbers)
    broadcast; NaT gives NaT.  Raises ValueError for a date, or a result,
    outside the calendar's years, naming the index and the date.

    >>> add(["2027-12-23", "2027-12-24"], [1, -1])
    array(['2027-12-27', '2027-12-23'], dtype='datetime64[D]')
    >>> add("2027-12-23", 2, calendar_days=True, land="after")
    numpy.datetime64('2027-12-27')
    """
    core = _calendar(cal, "add")
    if land not in _LANDS:
        raise ValueError(f"daycount.add: land must be 'any', 'after' or 'before', not {land!r}")
    if land != "any" and not calendar_days:
        raise ValueError("daycount.add: land= needs calendar_days=True (working days never end on a day off)")
    d, k = _days(dates, "add", "dates"), _counts(n, "add")
    shape = _np.broadcast_shapes(d.shape, k.shape)
    result, given = _result(out, shape, "datetime64[D]", "add")
    fault = _core.add(core, _flat(d, shape), _flat(k, shape), _flat_out(result), bool(calendar_days), _LANDS[land])
    return _finish(result, given, d.ndim == 0 and k.ndim == 0, fault, shape, "add")


def between(begin, end, *, cal=None, inclusive=False, out=None):
    """The working days from each begin date to each end date: int64.

    The days after ``begin`` up to and including ``end``; when end comes
    before begin, minus those from ``end`` up to but not including
    ``begin``.  So add(begin, between(begin, end)) is end whenever end is a
    working day.  With inclusive=True both ends count (a spreadsheet's
    NETWORKDAYS), and backwards minus those from end to begin.  The two
    broadcast.  Raises ValueError for NaT or a date outside the calendar's
    years, naming the index and the date.

    >>> between("2027-01-01", ["2027-01-04", "2027-12-31"])
    array([  1, 249])
    >>> between("2027-12-31", "2027-01-01", inclusive=True)
    -249
    """
    core = _calendar(cal, "between")
    a, b = _days(begin, "between", "begin"), _days(end, "between", "end")
    shape = _np.broadcast_shapes(a.shape, b.shape)
    result, given = _result(out, shape, _np.int64, "between")
    fault = _core.between(core, _flat(a, shape), _flat(b, shape), _flat_out(result), bool(inclusive))
    return _finish(result, given, a.ndim == 0 and b.ndim == 0, fault, shape, "between")


def is_working_day(dates, *, cal=None, out=None):
    """Whether each date is a working day: bool.  Raises ValueError for
    NaT or a date outside the calendar's years, naming the index and the date.

    >>> is_working_day("2027-11-26", cal="fed")   # the Day After Thanksgiving
    False
    """
    core = _calendar(cal, "is_working_day")
    d = _days(dates, "is_working_day", "dates")
    result, given = _result(out, d.shape, _np.bool_, "is_working_day")
    fault = _core.is_working_day(core, _flat(d, d.shape), result.reshape(-1))
    return _finish(result, given, d.ndim == 0, fault, d.shape, "is_working_day")


def holidays(first_year, last_year=None, *, cal=None):
    """The holidays observed in first_year .. last_year (by default
    first_year alone): a list of (datetime.date, name), by date.

    >>> holidays(2027, cal="us")[-1]
    (datetime.date(2027, 12, 31), "New Year's Day")
    """
    return _holiday_list(_calendar(cal, "holidays"), first_year, last_year)


def read_holidays(path):
    """The days off listed in the file at ``path`` as daycalc's --holidays
    reads them: one ``YYYY-MM-DD`` a line, then optionally a name; blank
    lines and lines starting with "#" skipped.  A list of (datetime.date,
    name) for Calendar(holidays=...); a faulty line raises ValueError
    naming FILE:LINE."""
    return [(_date_of(day), name) for day, name in _core.read_extra_days(_os.fspath(path))]
