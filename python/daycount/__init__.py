"""Working days on numpy arrays: the day count of the daycount programs.

Dates are numpy ``datetime64[D]`` arrays, or anything numpy makes one of:
strings, ``datetime.date`` and ``datetime.datetime`` objects, lists of them,
pandas Series and DatetimeIndex, datetime64 of any unit (taken as the day
it falls on; a date with a time zone as the day of its own clock).  Every
array argument broadcasts with the others as numpy's do, and ``out=`` takes
an array for the answers.  The loops run in C++ without the GIL, so threads
count at once.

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

What comes back is what went in:

- numpy arrays, lists and strings give numpy: ``datetime64[D]`` dates,
  ``int64`` counts, ``bool`` flags, and numpy scalars for scalars.
- A ``datetime.date`` or ``datetime.datetime`` gives Python's own:
  a ``datetime.date``, an ``int``, a ``bool``.
- A pandas Series gives a Series with its index and name; a DatetimeIndex
  (any pandas Index) an Index with its name; a pandas Timestamp a Timestamp.
  Dates are ``datetime64[ns]`` (in the time zone of the dates given, at
  midnight), counts pandas' nullable ``Int64`` and flags its ``boolean``.
  Two Series are aligned on their indexes as pandas' own arithmetic aligns
  them (the union of the two, a row missing from one being missing); a
  Series with a numpy array, a list or an Index pairs them by position, as
  ``series + array`` does, and keeps the Series' index and name.

Missing dates: ``add`` gives NaT for NaT (and for a missing count, pandas'
``<NA>``).  ``between`` and ``is_working_day`` raise ValueError on NaT in
numpy input, which has no missing integer or boolean; for pandas input they
give ``<NA>`` there.  With ``out=`` the answers follow numpy's rules
whatever the input.

>>> import pandas as pd
>>> due = pd.Series(pd.to_datetime(["2027-12-23", None]), index=["a", "b"], name="due")
>>> daycount.between(due, "2027-12-31")
a       4
b    <NA>
Name: due, dtype: Int64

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

Dates as markets roll them: ``adjust`` moves dates off days off by a
business-day convention, ``add_period`` adds periods of calendar time
("3m", "2w", "1y", "10d") with the end-of-month rule, ``schedule`` makes
the dates of a schedule of payments, and a calendar named with "+"
("nyse+uk", or ``joined(a, b)``) is open only where each of its calendars
is.  Their rules are daycalc's adjust, add and schedule (daycalc(1)):
QuantLib 1.29's, but that a date outside the calendar's years is refused
and a schedule never lists a day twice.

>>> adjust("2023-06-10", "nearest", cal="nyse")           # a Saturday
numpy.datetime64('2023-06-09')
>>> add_period(["2023-01-31", "2023-04-28"], "1m", "modified-following", end_of_month=True, cal="nyse")
array(['2023-02-28', '2023-05-31'], dtype='datetime64[D]')
>>> schedule("2023-03-15", "2024-03-31", "3m", convention="modified-following", cal="nyse").dates
array(['2023-03-15', '2023-06-15', '2023-09-15', '2023-12-15',
       '2024-03-15', '2024-03-28'], dtype='datetime64[D]')
>>> holidays(2026, cal="nyse+uk")[-1]
(datetime.date(2026, 12, 28), 'Boxing Day (uk)')

Working time, on the opening hours of a calendar's working days in its time
zone: ``add_hours``, ``hours_between``, ``is_open``, ``next_open`` and
``next_close`` on times and durations, and ``opening_schedule`` of a span of
days (see their module, daycount._hours).
"""

import collections as _collections

import datetime as _datetime
import operator as _operator
import os as _os
import sys as _sys
import threading as _threading

import numpy as _np

from . import _daycount as _core

__version__ = _core.__version__
DEFAULT_CALENDAR = _core.DEFAULT_CALENDAR

__all__ = ["Calendar", "add", "between", "is_working_day", "holidays", "read_holidays", "adjust", "add_period",
           "schedule", "Schedule", "joined", "CONVENTIONS", "DEFAULT_CALENDAR",
           "add_hours", "hours_between", "is_open", "next_open", "next_close", "opening_schedule"]

_EPOCH_ORDINAL = _datetime.date(1970, 1, 1).toordinal()
_LANDS = {"any": 0, "after": 1, "before": 2}
_NAT = _np.iinfo(_np.int64).min


def _date_of(day):
    return _datetime.date.fromordinal(day + _EPOCH_ORDINAL)


def _quoted(value):
    """value for a message: text in single quotes, short, its control
    characters escaped (as the library quotes its input); anything else by
    its repr, quoted so too."""
    return _core.quoted_input(value if isinstance(value, str) else repr(value))


def _where(index, shape):
    """'at index I: ' for the element at flat index I of an array of `shape`."""
    if not shape:
        return ""
    if len(shape) == 1:
        return f"at index {index}: "
    return f"at index {tuple(int(i) for i in _np.unravel_index(index, shape))}: "


class Calendar:
    """A calendar of working days: weekend days, years, holidays.

    ``Calendar(name)`` finds the calendar as daycalc's ``--cal`` does: the
    built-in "fed", "ca" and "none", or NAME.toml in the user's calendar
    folder (~/.config/daycount/calendars) or the installed one (shipped:
    "us"); a name with a "/" or ending in ".toml" is a path.

    ``weekend=`` replaces its weekend days: a comma list of day names or
    their first three letters ("fri,sat"), "none", or numpy's weekmask,
    seven digits from Monday with 1 for a working day ("1111100"), or seven
    such numbers or booleans (a list, or the numpy boolean array numpy's
    busday functions take).  ``holidays=`` adds days off: a list of dates,
    or of (date, name) pairs, or the path of a file of them as daycalc's
    ``--holidays`` reads it (one ``YYYY-MM-DD [name]`` a line); NaT is none
    and is refused.

    A Calendar cannot change.  It pickles by its content: the text of its
    calendar file (``toml()``: its weekend, years and rules, the extra days
    among them), so it unpickles in another folder, process or machine,
    where no file of it need be.  Its repr is Python that makes it again.

    >>> office = Calendar("us", weekend="fri,sat", holidays=[("2027-12-27", "Shutdown")])
    >>> office
    daycount.Calendar('us', weekend='1111001', holidays=[('2027-12-27', 'Shutdown')])
    >>> office.weekmask
    '1111001'
    >>> add("2027-12-23", 1, cal=office)
    numpy.datetime64('2027-12-28')
    """

    __slots__ = ("_core", "_made")

    def __init__(self, name=DEFAULT_CALENDAR, *, weekend=None, holidays=None):
        # How it was made, for repr: (source, weekend, extra days); None when
        # its core says (a calendar from text says none: from_toml).
        self._made = None
        self._core = _core.Calendar(_os.fspath(name), _weekend_text(weekend), _extra_days(holidays))

    @classmethod
    def from_toml(cls, text, file="calendar.toml"):
        """The calendar in ``text``, a calendar file's content (what
        ``toml()`` gives, or ``daycalc calendars --show`` writes); ``file``
        names it in messages and is its ``origin``.  Reads no file: its
        ``extends`` may name a shipped calendar alone (fed, ca, none, us,
        nyse, uk, target).  Raises ValueError "FILE:LINE: what is wrong"
        for text that does not load.

        >>> mine = Calendar.from_toml('name = "mine"\\ndescription = "Mondays off"\\nweekend = ["sat", "sun", "mon"]\\n')
        >>> mine.weekmask, mine.first_year
        ('0111100', 1583)
        """
        if not isinstance(text, str):
            raise TypeError(f"daycount.Calendar.from_toml: text must be a str, not {type(text).__name__}")
        self = cls.__new__(cls)
        self._core = _core.Calendar.from_toml(text, _os.fspath(file))
        self._made = None
        return self

    def toml(self):
        """The calendar as the text of a calendar file, as ``daycalc
        calendars --show`` writes one: its name, description, weekend and
        years, and every rule (a base's too), its extra days off marked
        ``extra = true``.  ``Calendar.from_toml`` of it is the same calendar."""
        return self._core.toml()

    def _definition(self):
        if self._made is not None:
            return self._made
        c = self._core
        if not c.source:
            return None
        return (c.source, c.weekend_given, c.extra_days)

    @classmethod
    def _define(cls, source, weekend, extra_days):
        # What an earlier version of the module pickled: the definition.
        self = cls.__new__(cls)
        self._made = None
        self._core = _core.Calendar(source, weekend, extra_days)
        return self

    @classmethod
    def _unpickle(cls, text, origin, made):
        self = cls.__new__(cls)
        self._core = _core.Calendar.from_toml(text, origin)
        self._made = made
        return self

    def __reduce__(self):
        return (Calendar._unpickle, (self._core.toml(), self._core.origin, self._definition()))

    def __repr__(self):
        made = self._definition()
        if made is None:
            return f"daycount.Calendar.from_toml({self._core.toml()!r}, file={self._core.origin!r})"
        source, weekend, extra_days = made
        parts = [repr(source)]
        if weekend is not None:
            parts.append(f"weekend={weekend!r}")
        if extra_days:
            days = (repr(d) if name == _core.EXTRA_DAY_NAME else repr((d, name))
                    for d, name in ((_date_of(day).isoformat(), name) for day, name in extra_days))
            parts.append(f"holidays=[{', '.join(days)}]")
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
        holidays of one day in the order of the calendar's rules.  The years
        are whole numbers (TypeError for any other)."""
        return _holiday_list(self._core, first_year, last_year, "Calendar.holidays")


def _year(value, what, function):
    if isinstance(value, (bool, _np.bool_)):
        raise TypeError(f"daycount.{function}: {what} must be a whole number, not {type(value).__name__}")
    try:
        return _operator.index(value)
    except TypeError:
        raise TypeError(f"daycount.{function}: {what} must be a whole number, not {type(value).__name__}") from None


def _holiday_list(core, first_year, last_year, function):
    first = _year(first_year, "first_year", function)
    last = first if last_year is None else _year(last_year, "last_year", function)
    reach = 2 ** 31
    if not (-reach <= first < reach and -reach <= last < reach):
        # Beyond what the library takes: its messages for them, made here.
        if last < first:
            raise ValueError(_core.before_message("LAST_YEAR", str(last), "YEAR", str(first)))
        early = first < core.first_year
        raise ValueError(_core.outside_message(core, "YEAR" if early else "LAST_YEAR", str(first if early else last)))
    return [(_date_of(day), name) for day, name in core.holidays(first, last)]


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


_WEEKMASK_FORM = "a list of seven 1s and 0s (or booleans) from Monday, 1 a working day"


def _weekend_text(weekend):
    if weekend is None or isinstance(weekend, str):
        return weekend
    try:
        mask = list(weekend)
    except TypeError:
        raise TypeError(f"daycount.Calendar: weekend must be text or {_WEEKMASK_FORM}, "
                        f"not {type(weekend).__name__}") from None
    if len(mask) != 7 or any(not isinstance(x, (bool, int, _np.integer, _np.bool_)) or int(x) not in (0, 1)
                             for x in mask):
        raise ValueError(f"weekend {_quoted(weekend)}: {_WEEKMASK_FORM}")
    return "".join(str(int(x)) for x in mask)


def _extra_days(holidays):
    if holidays is None:
        return []
    if isinstance(holidays, (str, _os.PathLike)):
        return _core.read_extra_days(_os.fspath(holidays))
    pairs = [h if isinstance(h, (tuple, list)) else (h, "") for h in holidays]
    for h in pairs:
        if len(h) != 2 or not isinstance(h[1], str):
            raise TypeError(f"daycount.Calendar: holidays: {_quoted(h)} is neither a date nor a (date, name) pair")
    if not pairs:
        return []
    days = _days([d for d, _ in pairs], "Calendar", "holidays").astype(_np.int64).tolist()
    for i, day in enumerate(days):
        if day == _NAT:
            raise ValueError(f"daycount.Calendar: at index {i}: holidays {_quoted(pairs[i][0])} is NaT (not a time)")
    return [(day, name or _core.EXTRA_DAY_NAME) for day, (_, name) in zip(days, pairs)]


# ---------------------------------------------------------------- arguments

def _wall_day(x):
    """An element of an object array as numpy reads a day: a datetime (a
    pandas Timestamp too) as the date of its own clock, whatever its time
    zone; NaT and None as None."""
    if isinstance(x, _datetime.datetime):
        return None if x != x else x.date()  # NaT is unequal to itself
    return x


_wall_days = _np.frompyfunc(_wall_day, 1, 1)


def _days(x, function, what):
    """x as datetime64[D] (any other unit taken as its day)."""
    a = _np.asarray(x)
    if a.dtype.kind == "M":
        return a.astype("datetime64[D]", copy=False)
    if a.dtype.kind not in "USO":
        raise TypeError(f"daycount.{function}: {what} must be dates (datetime64, datetime.date or text), "
                        f"not {a.dtype}")
    if a.dtype.kind == "O":
        a = _np.asarray(_wall_days(a), dtype=object)
    try:
        return a.astype("datetime64[D]")
    except (ValueError, TypeError, OverflowError):
        pass
    # The first element numpy cannot read, named in the module's words.
    flat = a.reshape(-1)
    for i, element in enumerate(flat.tolist()):
        try:
            _np.array(element, dtype=object).astype("datetime64[D]")
        except (ValueError, TypeError, OverflowError):
            raise ValueError(f"daycount.{function}: {_where(i, a.shape)}{what} {_quoted(element)}: "
                             f"not a date (YYYY-MM-DD)") from None
    raise ValueError(f"daycount.{function}: {what}: not dates")


def _counts(x, function):
    a = _np.asarray(x)
    if a.dtype.kind not in "iu":
        raise TypeError(f"daycount.{function}: n must be whole numbers of days (an integer dtype), not {a.dtype}")
    if a.dtype.kind == "u" and a.size and a.max() > _np.iinfo(_np.int64).max:
        raise ValueError(f"daycount.{function}: n holds {a.max()}, more days than any count reaches")
    return a.astype(_np.int64, copy=False)


def _flat(a, shape):
    """a as one int64 row of `shape`'s elements, in order: one element when
    it broadcasts as a scalar; a row of one dimension where it lies (the
    counts read it with its stride), any other a C-contiguous copy."""
    a = a.view(_np.int64) if a.dtype.kind == "M" else a
    if a.size == 1:
        return _np.ascontiguousarray(a.reshape(1))
    if len(shape) == 1 and a.ndim == 1 and a.strides[0] % a.itemsize == 0:
        return a
    return _np.ascontiguousarray(_np.broadcast_to(a, shape)).reshape(-1)


def _apart(flat, written, out):
    """flat, copied when the answers written to `written` could change it
    before it is read (out= over an input, shifted): numpy's ufuncs read
    such an input as it was, and so do these.  The very same buffer is read
    element by element before each answer is written, and needs no copy;
    nor does anything when no out= was given (the answers' array is new)."""
    if out is None or not _np.may_share_memory(flat, written):
        return flat
    if (flat.ctypes.data == written.ctypes.data and flat.nbytes == written.nbytes and flat.itemsize == written.itemsize
            and flat.strides == written.strides):
        return flat
    return flat.copy()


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


def _finish(result, out, fault, shape, function):
    if fault is not None:
        index, message = fault
        raise ValueError(f"daycount.{function}: {_where(index, shape)}{message}")
    if out is not None:
        if out is not result:
            out[...] = result
        return out
    return result


def _flat_out(result):
    return result.reshape(-1).view(_np.int64) if result.dtype.kind == "M" else result.reshape(-1)


# ---------------------------------------------------------------- pandas and Python in, the same out

def _same_name(a, b):
    try:
        return bool(a == b)
    except (TypeError, ValueError):
        return a is b


class _Given:
    """What the arguments ask the answers to be: kind "numpy", "python" (a
    datetime.date), "timestamp" (a pandas scalar), "series" or "index"; for
    the last two, how many answers, and the Series' index; their name, and
    the time zone of the dates; the missing counts of pandas' <NA> (a mask)."""

    __slots__ = ("kind", "pd", "length", "index", "name", "tz", "missing")

    def __init__(self):
        self.kind, self.pd, self.length, self.index, self.name, self.tz = "numpy", None, None, None, None, None
        self.missing = None

    @property
    def pandas(self):
        return self.kind in ("series", "index", "timestamp")


def _given(dates, counts=()):
    """What the arguments ask of the answers (a _Given), and the date and
    count arguments as numpy takes them."""
    g = _Given()
    values = list(dates) + list(counts)
    pd = _sys.modules.get("pandas")  # a pandas object comes from an imported pandas: never imported here
    if pd is not None and not any(isinstance(v, (pd.Series, pd.Index, pd.Timestamp)) or v is pd.NaT
                                  for v in values):
        pd = None
    if pd is None and not any(isinstance(v, _datetime.date) for v in dates):
        return g, dates, counts  # numpy's, the common case: at once
    scalars = all(_np.ndim(v) == 0 for v in values)
    if pd is not None:
        series = [v for v in values if isinstance(v, pd.Series)]
        indexes = [v for v in values if isinstance(v, pd.Index)]
        if series or indexes:
            lead = series or indexes
            g.kind, g.pd = ("series" if series else "index"), pd
            g.name = lead[0].name if all(_same_name(lead[0].name, x.name) for x in lead[1:]) else None
            if series:
                values = _aligned(pd, values, len(dates))
                g.index = next(v for v in values if isinstance(v, pd.Series)).index
            g.length = len(g.index) if series else len(lead[0])
            g.tz = next((v.dtype.tz for v in values[:len(dates)]
                         if isinstance(v, (pd.Series, pd.Index)) and getattr(v.dtype, "tz", None) is not None), None)
            converted = [_pandas_days(pd, v) for v in values[:len(dates)]]
            for v in values[len(dates):]:
                a, g.missing = _pandas_counts(pd, v)
                converted.append(a)
            values = converted
        elif scalars and any(v is pd.NaT or isinstance(v, pd.Timestamp) for v in dates):
            g.kind, g.pd = "timestamp", pd
            g.tz = next((v.tz for v in dates if isinstance(v, pd.Timestamp) and v.tz is not None), None)
    if g.kind == "numpy" and scalars and any(isinstance(v, _datetime.date) for v in dates):
        g.kind = "python"
    return g, values[:len(dates)], values[len(dates):]


def _aligned(pd, values, date_count):
    """The Series among `values` aligned on their indexes as pandas'
    arithmetic aligns two Series (the union of their indexes, a row missing
    from one being missing: NaT for dates, <NA> for counts); the rest as given."""
    series = [i for i, v in enumerate(values) if isinstance(v, pd.Series)]
    if len(series) < 2 or all(values[i].index.equals(values[series[0]].index) for i in series[1:]):
        return values
    out = list(values)
    for i in series:
        if i >= date_count and out[i].dtype.kind in "iu":
            out[i] = out[i].astype("Int64")  # so that a missing row is <NA>, not a float NaN
    left, right = out[series[0]], out[series[1]]
    left, right = left.align(right, join="outer")
    out[series[0]], out[series[1]] = left, right
    return out


def _pandas_days(pd, v):
    """Dates of a pandas Series or Index as numpy: the days of their own
    clock (a time zone's wall time), a missing one NaT; anything else as given."""
    if not isinstance(v, (pd.Series, pd.Index)):
        return v
    if getattr(v.dtype, "tz", None) is not None:
        v = v.dt.tz_localize(None) if isinstance(v, pd.Series) else v.tz_localize(None)
    if v.dtype.kind == "M":
        return v.to_numpy()
    a = v.to_numpy(dtype=object)
    missing = pd.isna(a)
    if missing.any():
        a = a.copy()  # to_numpy may give the Series' own values
        a[missing] = None
    return a


def _pandas_counts(pd, v):
    """Counts of a pandas Series or Index as numpy, and the mask of their
    missing ones (None for none); anything else as given."""
    if not isinstance(v, (pd.Series, pd.Index)):
        return v, None
    if isinstance(v.dtype, pd.api.extensions.ExtensionDtype) and v.dtype.kind in "iu":
        mask = _np.asarray(v.isna(), dtype=bool)
        return v.to_numpy(dtype=_np.int64, na_value=0), (mask if mask.any() else None)
    return v.to_numpy(), None


# The days pandas' datetime64[ns] holds, whole.
_NS_FIRST, _NS_LAST = _np.datetime64("1677-09-22", "D"), _np.datetime64("2262-04-11", "D")


def _pandas_dates(g, days, function):
    """days (datetime64[D], NaT for none) as pandas dates: datetime64[ns] at
    midnight, in the time zone of the dates given."""
    v = days.reshape(-1).view(_np.int64)
    first, last = int(_NS_FIRST.astype(_np.int64)), int(_NS_LAST.astype(_np.int64))
    if v.size and (v.max() > last or (v.min() < first and ((v < first) & (v != _NAT)).any())):
        i = int(_np.flatnonzero(((v < first) & (v != _NAT)) | (v > last))[0])
        raise ValueError(f"daycount.{function}: {_where(i, days.shape)}the result {days.reshape(-1)[i]} lies outside "
                         f"the days a pandas datetime64[ns] holds ({_NS_FIRST} to {_NS_LAST})")
    index = g.pd.DatetimeIndex(_np.atleast_1d(days).astype("datetime64[ns]"))
    if g.tz is not None:
        index = index.tz_localize(g.tz, ambiguous=_np.ones(len(index), dtype=bool), nonexistent="shift_forward")
    return index


def _answer(g, result, missing, function):
    """The answers (a numpy array; `missing` marks those that are pandas'
    missing values) as the arguments ask: see the module's doc."""
    if g.kind == "numpy":
        return result[()] if result.ndim == 0 else result
    kind = result.dtype.kind
    if g.kind == "python":
        value = result[()]
        return _date_of(int(value.astype(_np.int64))) if kind == "M" else value.item()
    pd = g.pd
    if g.kind == "timestamp":
        if kind == "M":
            return _pandas_dates(g, result, function)[0]
        return pd.NA if missing is not None and missing[()] else result[()].item()
    if result.shape != (g.length,):
        raise ValueError(f"daycount.{function}: {'a Series' if g.kind == 'series' else 'an Index'} of "
                         f"{g.length} gives {g.length} answers, but the arguments broadcast to shape {result.shape}")
    if kind == "M":
        if missing is not None:
            result = _np.where(missing, _np.datetime64("NaT", "D"), result)
        values = _pandas_dates(g, result, function)
        if g.kind == "index":
            return values.rename(g.name)
    else:
        mask = _np.zeros(result.shape, bool) if missing is None else _np.ascontiguousarray(missing)
        values = (pd.arrays.IntegerArray if kind == "i" else pd.arrays.BooleanArray)(result, mask)
        if g.kind == "index":
            return pd.Index(values, name=g.name)
    return pd.Series(values, index=g.index, name=g.name, copy=False)


def _stand_ins(g, core, *dates):
    """For pandas arguments: where any of the dates is NaT (a missing day),
    a mask, and the dates with a day of the calendar in its place, so that
    the counts answer there and the mask makes the answer <NA>."""
    if not g.pandas:
        return None, dates
    shape = _np.broadcast_shapes(*(d.shape for d in dates))
    missing = _np.zeros(shape, bool)
    for d in dates:
        missing = missing | _np.isnat(d)
    if not missing.any():
        return None, dates
    day = _np.datetime64(f"{core.first_year:04d}-01-01", "D")
    return missing, tuple(_np.where(_np.isnat(d), day, d) for d in dates)


# ---------------------------------------------------------------- the counts

def add(dates, n, *, cal=None, calendar_days=False, land="any", out=None):
    """The date n working days from each date.

    For n > 0 the n-th working day after the date, for n < 0 the -n-th
    before it; the date itself is never counted, so it need not be a
    working day, and n = 0 gives it unchanged.  With calendar_days=True, n
    calendar days, then a day off lands as ``land`` says: "any" (where it
    is), "after" (the next working day) or "before" (the previous one),
    the day itself tried first.  ``dates`` and ``n`` (whole numbers)
    broadcast; NaT gives NaT, and so does a missing count (pandas' <NA>).
    Dates come back as the dates went in: datetime64[D] for numpy, a
    datetime.date for one, pandas' datetime64[ns] for pandas (see the
    module's doc).  Raises ValueError for a date, or a result, outside the
    calendar's years, naming the index and the date.

    >>> add(["2027-12-23", "2027-12-24"], [1, -1])
    array(['2027-12-27', '2027-12-23'], dtype='datetime64[D]')
    >>> add("2027-12-23", 2, calendar_days=True, land="after")
    numpy.datetime64('2027-12-27')
    >>> import datetime
    >>> add(datetime.date(2027, 12, 23), 1)
    datetime.date(2027, 12, 27)
    """
    core = _calendar(cal, "add")
    if land not in _LANDS:
        raise ValueError(f"daycount.add: land must be 'any', 'after' or 'before', not {_quoted(land)}")
    if land != "any" and not calendar_days:
        raise ValueError("daycount.add: land= needs calendar_days=True (working days never end on a day off)")
    g, (dates,), (n,) = _given((dates,), (n,))
    d, k = _days(dates, "add", "dates"), _counts(n, "add")
    shape = _np.broadcast_shapes(d.shape, k.shape)
    missing = g.missing
    if missing is not None:
        if out is not None:
            raise ValueError("daycount.add: n holds <NA> (a missing count), whose answer out= cannot hold")
        missing = _np.broadcast_to(missing, shape)
    result, given = _result(out, shape, "datetime64[D]", "add")
    written = _flat_out(result)
    fault = _core.add(core, _apart(_flat(d, shape), written, out), _apart(_flat(k, shape), written, out), written,
                      bool(calendar_days), _LANDS[land])
    answers = _finish(result, given, fault, shape, "add")
    return answers if given is not None else _answer(g, answers, missing, "add")


def between(begin, end, *, cal=None, inclusive=False, out=None):
    """The working days from each begin date to each end date.

    The days after ``begin`` up to and including ``end``; when end comes
    before begin, minus those from ``end`` up to but not including
    ``begin``.  So add(begin, between(begin, end)) is end whenever end is a
    working day.  With inclusive=True both ends count (a spreadsheet's
    NETWORKDAYS), and backwards minus those from end to begin.  The two
    broadcast.  Counts are int64 for numpy, an int for datetime.date, and
    pandas' Int64 for pandas, with <NA> where a date is missing (NaT).
    Raises ValueError for NaT in numpy input or with out=, and for a date
    outside the calendar's years, naming the index and the date.

    >>> between("2027-01-01", ["2027-01-04", "2027-12-31"])
    array([  1, 249])
    >>> between("2027-12-31", "2027-01-01", inclusive=True)
    -249
    """
    core = _calendar(cal, "between")
    g, (begin, end), _ = _given((begin, end))
    a, b = _days(begin, "between", "begin"), _days(end, "between", "end")
    missing, (a, b) = _stand_ins(g, core, a, b) if out is None else (None, (a, b))
    shape = _np.broadcast_shapes(a.shape, b.shape)
    result, given = _result(out, shape, _np.int64, "between")
    written = _flat_out(result)
    fault = _core.between(core, _apart(_flat(a, shape), written, out), _apart(_flat(b, shape), written, out), written,
                          bool(inclusive))
    answers = _finish(result, given, fault, shape, "between")
    return answers if given is not None else _answer(g, answers, missing, "between")


def is_working_day(dates, *, cal=None, out=None):
    """Whether each date is a working day: bool for numpy and
    datetime.date, pandas' boolean for pandas, with <NA> where a date is
    missing (NaT).  Raises ValueError for NaT in numpy input or with out=,
    and for a date outside the calendar's years, naming the index and the
    date.

    >>> is_working_day("2027-11-26", cal="fed")   # the Day After Thanksgiving
    False
    """
    core = _calendar(cal, "is_working_day")
    g, (dates,), _ = _given((dates,))
    d = _days(dates, "is_working_day", "dates")
    missing, (d,) = _stand_ins(g, core, d) if out is None else (None, (d,))
    result, given = _result(out, d.shape, _np.bool_, "is_working_day")
    written = result.reshape(-1)
    fault = _core.is_working_day(core, _apart(_flat(d, d.shape), written, out), written)
    answers = _finish(result, given, fault, d.shape, "is_working_day")
    return answers if given is not None else _answer(g, answers, missing, "is_working_day")


def holidays(first_year, last_year=None, *, cal=None):
    """The holidays observed in first_year .. last_year (by default
    first_year alone): a list of (datetime.date, name), by date.  The years
    are whole numbers (TypeError for any other).

    >>> holidays(2027, cal="us")[-1]
    (datetime.date(2027, 12, 31), "New Year's Day")
    """
    return _holiday_list(_calendar(cal, "holidays"), first_year, last_year, "holidays")


def read_holidays(path):
    """The days off listed in the file at ``path`` as daycalc's --holidays
    reads them: one ``YYYY-MM-DD`` a line, then optionally a name; blank
    lines and lines starting with "#" skipped.  A list of (datetime.date,
    name) for Calendar(holidays=...); a faulty line raises ValueError
    naming FILE:LINE."""
    return [(_date_of(day), name) for day, name in _core.read_extra_days(_os.fspath(path))]


# ---------------------------------------------------------------- market dates

# The business-day conventions, in the order daycalc lists them: each name
# (as ``convention=`` takes it; any letter case, with "_" or nothing for
# "-": "ModifiedFollowing" as QuantLib spells it) with its rule.
CONVENTIONS = dict(_core.conventions())

Schedule = _collections.namedtuple("Schedule", ["dates", "unadjusted", "kinds"])
Schedule.__doc__ = """The dates of a schedule: ``dates`` adjusted, ``unadjusted`` before
adjustment, and ``kinds`` the kind of the period that ends on each: "start"
(the first date), "regular" (one step long) or "stub"."""

_KINDS = ("start", "regular", "stub")


def _convention_name(value, function, what="convention"):
    if not isinstance(value, str):
        raise TypeError(f"daycount.{function}: {what} must be a convention's name (a str), not {type(value).__name__}")
    try:
        return _core.convention_name(value)
    except ValueError as e:
        raise ValueError(f"daycount.{function}: {str(e).replace('convention', what, 1)}") from None


def _periods(periods, shape_hint, function):
    """The periods (a text, or an array of texts: "3m", "-2w", "1y", "10d")
    as counts (int64) and units (uint8) arrays of their shape."""
    if isinstance(periods, str):
        try:
            count, unit = _core.parse_period(periods)
        except ValueError as e:
            raise ValueError(f"daycount.{function}: {e}") from None
        return _np.array(count, _np.int64), _np.array(unit, _np.uint8)
    a = _np.asarray(periods)
    if a.dtype.kind not in "USO":
        raise TypeError(f"daycount.{function}: period must be a period's text (3m, 2w, 1y, 10d) or texts, "
                        f"not {a.dtype} (a count alone is working days: add)")
    texts, where = _np.unique(a.reshape(-1).astype(object), return_inverse=True)
    counts, units = [], []
    for text in texts:
        try:
            if not isinstance(text, str):
                raise ValueError(f"period {_quoted(text)}: not a period's text")
            count, unit = _core.parse_period(text)
        except ValueError as e:
            i = int(_np.flatnonzero(a.reshape(-1).astype(object) == text)[0]) if isinstance(text, str) else \
                next(i for i, x in enumerate(a.reshape(-1).tolist()) if x is text or x == text)
            raise ValueError(f"daycount.{function}: {_where(i, a.shape)}{e}") from None
        counts.append(count)
        units.append(unit)
    return (_np.array(counts, _np.int64)[where].reshape(a.shape),
            _np.array(units, _np.uint8)[where].reshape(a.shape))


def adjust(dates, convention="following", *, cal=None, out=None):
    """Each date moved off a day off by ``convention`` (CONVENTIONS): a
    working day stays as it is.  NaT gives NaT.  Dates come back as they
    went in (see the module's doc).  Raises ValueError for a date, or an
    answer, outside the calendar's years.

    >>> adjust(["2023-09-30", "2023-07-01"], "modified-following", cal="nyse")
    array(['2023-09-29', '2023-07-03'], dtype='datetime64[D]')
    """
    core = _calendar(cal, "adjust")
    name = _convention_name(convention, "adjust")
    g, (dates,), _ = _given((dates,))
    d = _days(dates, "adjust", "dates")
    result, given = _result(out, d.shape, "datetime64[D]", "adjust")
    written = _flat_out(result)
    fault = _core.adjust(core, _apart(_flat(d, d.shape), written, out), written, name)
    answers = _finish(result, given, fault, d.shape, "adjust")
    return answers if given is not None else _answer(g, answers, None, "adjust")


def add_period(dates, period, convention="following", *, end_of_month=False, cal=None, out=None):
    """Each date plus ``period`` (a text, or texts broadcast with the
    dates: "10d" calendar days, "2w" weeks, "3m" months, "1y" years, a
    negative count back), then moved by ``convention``.  Months land on the
    same day of the month, or the last day of a shorter one ("2023-01-31"
    plus "1m" is 2023-02-28).  With ``end_of_month`` (months and years), a
    date on or after its month's last working day gives the last working
    day of the month reached, whatever the convention.  A count alone is
    working days, ``add``'s.  NaT gives NaT.  Raises ValueError for a date,
    or an answer, outside the calendar's years.

    >>> add_period("2023-04-28", ["1m", "2w", "-1y"], cal="nyse")
    array(['2023-05-30', '2023-05-12', '2022-04-28'], dtype='datetime64[D]')
    """
    core = _calendar(cal, "add_period")
    name = _convention_name(convention, "add_period")
    g, (dates,), (period,) = _given((dates,), (period,))
    d = _days(dates, "add_period", "dates")
    counts, units = _periods(period, d.shape, "add_period")
    shape = _np.broadcast_shapes(d.shape, counts.shape)
    result, given = _result(out, shape, "datetime64[D]", "add_period")
    written = _flat_out(result)
    flat_units = _np.ascontiguousarray(units.reshape(1)) if units.size == 1 else \
        _np.ascontiguousarray(_np.broadcast_to(units, shape)).reshape(-1)
    fault = _core.add_period(core, _apart(_flat(d, shape), written, out), _flat(counts, shape), flat_units, written,
                             name, bool(end_of_month))
    answers = _finish(result, given, fault, shape, "add_period")
    return answers if given is not None else _answer(g, answers, None, "add_period")


def schedule(start, end, every, *, backward=False, first=None, next_to_last=None, convention="following",
             end_convention=None, end_of_month=False, cal=None):
    """The dates of a schedule from ``start`` to ``end`` every ``every``
    (a period with a positive count: "1w", "3m", "1y"), as QuantLib's
    Schedule makes them (forward, or ``backward`` from ``end``), each moved
    by ``convention``, the last by ``end_convention`` (``convention`` when
    None); ``first`` and ``next_to_last`` give irregular first and last
    periods; ``end_of_month`` keeps steps from a month's end on month ends.
    A Schedule of ``dates``, ``unadjusted`` and ``kinds``: numpy arrays for
    numpy dates and text, lists of datetime.date for datetime.date, pandas
    DatetimeIndex for pandas Timestamps.  Raises ValueError naming the
    argument at fault (a step that is not positive, ``first`` outside
    start..end ...).

    >>> s = schedule("2023-03-15", "2024-03-31", "3m", backward=True, end_of_month=True,
    ...              convention="modified-following", cal="nyse")
    >>> s.dates[0], s.unadjusted[-1], s.kinds[-1]
    (numpy.datetime64('2023-03-31'), numpy.datetime64('2024-03-31'), 'regular')
    """
    core = _calendar(cal, "schedule")
    if not isinstance(every, str):
        raise TypeError(f"daycount.schedule: every must be a period's text (1w, 3m, 1y), not {type(every).__name__}")
    name = _convention_name(convention, "schedule")
    end_name = None if end_convention is None else _convention_name(end_convention, "schedule", "end_convention")
    g, days, _ = _given((start, end) + tuple(x for x in (first, next_to_last) if x is not None))
    values = []
    for what, x in zip(("start", "end", "first", "next_to_last"), [start, end, first, next_to_last]):
        if x is None:
            values.append(None)
            continue
        a = _days(x, "schedule", what)
        if a.ndim != 0:
            raise ValueError(f"daycount.schedule: {what} must be one date, not an array of shape {a.shape}")
        day = int(a.astype(_np.int64))
        if day == _NAT:
            raise ValueError(f"daycount.schedule: {what} is NaT (not a time)")
        values.append(day)
    try:
        dates, unadjusted, kinds = _core.schedule(core, values[0], values[1], every, bool(backward), values[2],
                                                  values[3], name, end_name, bool(end_of_month))
    except ValueError as e:
        raise ValueError(f"daycount.schedule: {e}") from None
    kinds = _np.array([_KINDS[k] for k in kinds])
    as_days = [_np.array(x, _np.int64).astype("datetime64[D]") for x in (dates, unadjusted)]
    if g.kind == "python":
        as_days = [[_date_of(int(v)) for v in x.astype(_np.int64)] for x in as_days]
        kinds = kinds.tolist()
    elif g.pandas:
        as_days = [_pandas_dates(g, x, "schedule") for x in as_days]
    return Schedule(as_days[0], as_days[1], kinds)


def joined(*calendars):
    """The calendars joined: open only where each of them is (QuantLib's
    JointCalendar with JoinHolidays), as ``Calendar("nyse+uk")``.  Each is a
    Calendar or a name or path; each keeps its own weekend for its holidays
    and its own substitute days, and the years are those all of them cover.
    The same calendar twice is once, one that adds no day off goes.  Its
    holidays are named with the calendars they come from.

    >>> both = joined("nyse", Calendar("uk"))
    >>> both.name, both.first_year
    ('nyse+uk', 1990)
    """
    if not calendars:
        raise TypeError("daycount.joined: give the calendars to join")
    cores = [_calendar(c, "joined") for c in calendars]
    self = Calendar.__new__(Calendar)
    self._made = None
    self._core = _core.joined(cores)
    return self


# ---------------------------------------------------------------- working time

from ._hours import add_hours, hours_between, is_open, next_close, next_open, opening_schedule  # noqa: E402
