"""Working time: the opening hours of a calendar's working days, in its zone.

A calendar may carry opening hours (its calendar file's ``[hours]``, ``zone``
and short days, see daycalc-calendar(5)), or be given them: ``hours=`` the
openings of every working day ("09:00-12:00,13:00-17:00"), ``zone=`` the
time zone of a calendar that names none (an IANA name; by default the local
zone as ``date`` finds it).  Working time is the time inside the openings,
half open: with 09:00-17:00, 17:00 is closed.

Times are numpy ``datetime64`` of any unit, or anything numpy makes one of
(text, ``datetime.datetime``), read as wall-clock times of the calendar's
zone and answered the same way (a time that occurs twice is its first
occurrence; one the clocks skip raises ValueError naming its index); or
tz-aware pandas Series and DatetimeIndex, and tz-aware ``datetime`` and
Timestamps: instants, answered in their own zone.  Naive pandas data is
wall-clock time as numpy's is.  Durations are ``timedelta64`` of any unit,
``datetime.timedelta``, pandas Timedelta data, or text as daycalc reads it
("8h", "1h30m", "-2h"); a bare number is refused (it has no unit).

A fraction of a second is dropped: a time counts from the start of its
second, a duration loses its fraction toward zero.  Answers in a unit
finer than a second keep that unit (a whole second of it).

>>> import numpy as np
>>> desk = dict(cal="none", hours="09:00-17:00", zone="America/New_York")
>>> add_hours(np.datetime64("2027-01-08T16:00"), np.timedelta64(1, "h"), **desk)   # Friday: it ends at the close
numpy.datetime64('2027-01-08T17:00:00')
>>> add_hours("2027-01-08T16:30", "1h", **desk)                                  # Monday 09:30
numpy.datetime64('2027-01-11T09:30:00')
>>> hours_between("2027-01-08T16:00", "2027-01-11T10:00", **desk)
numpy.timedelta64(7200,'s')
>>> is_open(["2027-01-08T16:59:59", "2027-01-08T17:00"], **desk)
array([ True, False])
>>> next_open("2027-01-09T12:00", **desk)
numpy.datetime64('2027-01-11T09:00:00')

Missing values: NaT gives NaT (``add_hours``, ``hours_between``,
``next_open``, ``next_close``); ``is_open`` raises ValueError on NaT in
numpy input, which has no missing boolean, and gives pandas' ``<NA>`` for
pandas input.  A time, or an answer, outside the calendar's years raises
ValueError naming the element's index.
"""

import datetime as _datetime
import sys as _sys
import threading as _threading

import numpy as _np

from . import _daycount as _core
from . import _aligned, _calendar, _finish, _flat, _quoted, _result, _where

__all__ = ["add_hours", "hours_between", "is_open", "next_open", "next_close", "opening_schedule"]

_NAT = _np.iinfo(_np.int64).min
_PER_SECOND = {"s": 1, "ms": 10 ** 3, "us": 10 ** 6, "ns": 10 ** 9, "ps": 10 ** 12, "fs": 10 ** 15, "as": 10 ** 18}

# ---------------------------------------------------------------- the hours of a calendar

# The working hours given for a calendar, kept for the process (its own
# are kept by the calendar): the last few asked for.
_given_hours = {}
_given_lock = _threading.Lock()
_GIVEN_KEPT = 32


def _working_hours(cal, hours, zone, function):
    core = _calendar(cal, function)
    for value, what in ((hours, "hours"), (zone, "zone")):
        if value is not None and not isinstance(value, str):
            raise TypeError(f"daycount.{function}: {what} must be text, not {type(value).__name__}")
    key = (id(core), hours, zone)
    with _given_lock:
        found = _given_hours.get(key)
        if found is not None and found[0] is core:
            return found[1]
    try:
        wh = _core.WorkingHours(core, hours, zone)
    except ValueError as e:
        raise ValueError(f"daycount.{function}: {e}") from None
    with _given_lock:
        if len(_given_hours) >= _GIVEN_KEPT:
            _given_hours.pop(next(iter(_given_hours)))
        _given_hours[key] = (core, wh)
    return wh


# ---------------------------------------------------------------- times and durations in

class _Times:
    """Times as the loops take them: int64 counts of `per_second` a second,
    wall-clock (naive) or instants; and how to give the answers back."""

    __slots__ = ("counts", "per_second", "naive", "kind", "tz", "unit", "pd", "index", "name", "length")

    def __init__(self):
        self.kind, self.tz, self.pd, self.index, self.name, self.length = "numpy", None, None, None, None, None


def _unit_counts(a, what, function):
    """datetime64 or timedelta64 `a` as int64 counts, their count a second,
    and the unit the answers are given in."""
    unit, step = _np.datetime_data(a.dtype)
    kind = "M" if a.dtype.kind == "M" else "m"
    per = _PER_SECOND.get(unit)
    if per is None or per % step or unit == "generic":
        a = a.astype(f"{kind}8[s]")  # coarser than a second: exact in seconds
        unit, per = "s", 1
    elif step != 1:
        unit, per = f"{step}{unit}", per // step
    return _np.ascontiguousarray(a).view(_np.int64), per, unit


def _pandas():
    return _sys.modules.get("pandas")  # a pandas object comes from an imported pandas: never imported here


def _times(x, function, what):
    t = _Times()
    pd = _pandas()
    if pd is not None and isinstance(x, (pd.Series, pd.Index)):
        t.kind = "series" if isinstance(x, pd.Series) else "index"
        t.pd, t.name, t.length = pd, x.name, len(x)
        t.index = x.index if isinstance(x, pd.Series) else None
        tz = getattr(x.dtype, "tz", None)
        values = x.dt.tz_convert("UTC").dt.tz_localize(None) if tz is not None and t.kind == "series" else (
            x.tz_convert("UTC").tz_localize(None) if tz is not None else x)
        if values.dtype.kind != "M":
            try:
                values = pd.to_datetime(values)
            except (ValueError, TypeError):
                raise TypeError(f"daycount.{function}: {what} must be times, not {x.dtype}") from None
        t.tz = tz
        a = _np.asarray(values.to_numpy(dtype="datetime64[ns]"))
        t.counts, t.per_second, t.unit = _unit_counts(a, what, function)
        t.naive = tz is None
        return t
    if isinstance(x, _datetime.datetime) or (pd is not None and isinstance(x, pd.Timestamp)):
        if x != x:  # NaT
            t.kind = "timestamp" if pd is not None and isinstance(x, pd.Timestamp) else "python"
            t.counts, t.per_second, t.unit, t.naive = _np.array([_NAT]), 1, "s", True
            return t
        t.kind = "timestamp" if pd is not None and isinstance(x, pd.Timestamp) else "python"
        t.pd = pd
        if x.tzinfo is not None and x.utcoffset() is not None:
            t.tz, t.naive = x.tzinfo, False
            instant = x.astimezone(_datetime.timezone.utc).replace(tzinfo=None)
            a = _np.array([_np.datetime64(instant, "us")])
        else:
            t.naive = True
            a = _np.array([_np.datetime64(x.replace(tzinfo=None), "us")])
        t.counts, t.per_second, t.unit = _unit_counts(a, what, function)
        return t
    a = _np.asarray(x)
    if a.dtype.kind != "M":
        if a.dtype.kind not in "USO":
            raise TypeError(f"daycount.{function}: {what} must be times (datetime64, datetime or text), not {a.dtype}")
        try:
            a = a.astype("datetime64[s]")
        except (ValueError, TypeError, OverflowError):
            flat = a.reshape(-1)
            for i, element in enumerate(flat.tolist()):
                try:
                    _np.array(element, dtype=object).astype("datetime64[s]")
                except (ValueError, TypeError, OverflowError):
                    raise ValueError(f"daycount.{function}: {_where(i, a.shape)}{what} {_quoted(element)}: "
                                     f"not a time (YYYY-MM-DDTHH:MM:SS)") from None
            raise ValueError(f"daycount.{function}: {what}: not times") from None
    t.counts, t.per_second, t.unit = _unit_counts(a, what, function)
    t.counts = t.counts.reshape(a.shape)
    t.naive = True
    return t


def _durations(x, wh, function):
    """Durations as int64 counts and their count a second."""
    pd = _pandas()
    if pd is not None and isinstance(x, (pd.Series, pd.Index, pd.Timedelta)):
        x = _np.asarray(x.to_numpy(dtype="timedelta64[ns]") if not isinstance(x, pd.Timedelta) else
                        _np.timedelta64(x.value, "ns") if x == x else _np.timedelta64("NaT", "ns"))
    if isinstance(x, _datetime.timedelta):
        x = _np.timedelta64(x)
    a = _np.asarray(x)
    if a.dtype.kind in "US" or (a.dtype.kind == "O" and all(isinstance(v, str) for v in a.reshape(-1).tolist())):
        texts = a.reshape(-1).tolist()
        counts = _np.empty(len(texts), _np.int64)
        for i, text in enumerate(texts):
            try:
                counts[i] = wh.read_duration(text)
            except ValueError as e:
                raise ValueError(f"daycount.{function}: {_where(i, a.shape)}{e}") from None
        return counts.reshape(a.shape), 1
    if a.dtype.kind == "O":
        a = a.astype("timedelta64[us]")
    if a.dtype.kind != "m":
        raise TypeError(f"daycount.{function}: durations must be timedelta64 (or datetime.timedelta, or text such "
                        f"as '8h'), not {a.dtype}: a bare number has no unit")
    counts, per, _ = _unit_counts(a, "durations", function)
    return counts.reshape(a.shape), per


# ---------------------------------------------------------------- answers out

def _fault(fault, shape, function):
    if fault is not None:
        index, message = fault
        raise ValueError(f"daycount.{function}: {_where(index, shape)}{message}")


def _times_out(t, counts, function):
    """Answered times (int64 counts of t's unit, NaT for none) as t came in."""
    if t.kind == "numpy":
        values = counts.view(f"datetime64[{t.unit}]")
        return values[()] if values.ndim == 0 else values
    flat = counts.reshape(-1)
    if t.kind in ("python", "timestamp"):
        value = flat[0]
        if value == _NAT:
            return t.pd.NaT if t.kind == "timestamp" else None
        seconds, rest = divmod(int(value), t.per_second)
        moment = (_datetime.datetime(1970, 1, 1) + _datetime.timedelta(seconds=seconds))
        if t.tz is not None:
            moment = moment.replace(tzinfo=_datetime.timezone.utc).astimezone(t.tz)
        return t.pd.Timestamp(moment) if t.kind == "timestamp" else moment
    pd = t.pd
    values = pd.DatetimeIndex(flat.view(f"datetime64[{t.unit}]").astype("datetime64[ns]"))
    if t.tz is not None:
        values = values.tz_localize("UTC").tz_convert(t.tz)
    if t.kind == "index":
        return values.rename(t.name)
    return pd.Series(values, index=t.index, name=t.name)


def _check_length(t, shape, function):
    if t.kind in ("series", "index") and shape != (t.length,):
        raise ValueError(f"daycount.{function}: {'a Series' if t.kind == 'series' else 'an Index'} of {t.length} "
                         f"gives {t.length} answers, but the arguments broadcast to shape {shape}")


def _lead(*times):
    """The times whose kind the answers take: pandas before Python, Python before numpy."""
    order = {"series": 0, "index": 1, "timestamp": 2, "python": 3, "numpy": 4}
    return min(times, key=lambda t: order[t.kind])


def _aligned_pair(a, b):
    """Two Series aligned on their indexes as pandas aligns them."""
    pd = _pandas()
    if pd is not None and isinstance(a, pd.Series) and isinstance(b, pd.Series) and not a.index.equals(b.index):
        a, b = _aligned(pd, [a, b], 2)
    return a, b


# ---------------------------------------------------------------- the questions

def add_hours(times, durations, *, cal=None, hours=None, zone=None, out=None):
    """The time each duration of working time from each time.

    For d > 0 the earliest time u with exactly d of working time from the
    time to u (so it may be a close: Friday 16:00 + 1h is Friday 17:00); for
    d < 0 the latest u with -d of working time from u to the time; for 0 the
    time itself, open or not.  ``times`` and ``durations`` broadcast; NaT
    gives NaT.  Answers come back as the times went in (see the module's
    doc): wall-clock times of the calendar's zone for numpy and naive data,
    instants in their own zone for tz-aware pandas data.

    >>> add_hours("2027-01-15T15:00", "8h", cal="us", hours="09:00-17:00", zone="America/Chicago")
    numpy.datetime64('2027-01-19T15:00:00')
    """
    wh = _working_hours(cal, hours, zone, "add_hours")
    times, durations = _aligned_pair(times, durations)
    t = _times(times, "add_hours", "times")
    d, d_per = _durations(durations, wh, "add_hours")
    shape = _np.broadcast_shapes(t.counts.shape, d.shape)
    _check_length(t, shape, "add_hours")
    if out is not None and t.kind != "numpy":
        raise ValueError("daycount.add_hours: out= takes the answers of numpy times alone")
    result, given = _result(out, shape, f"datetime64[{t.unit}]", "add_hours")
    written = result.reshape(-1).view(_np.int64)
    fault = _core.add_hours(wh, _flat(t.counts, shape), t.per_second, t.naive, _flat(d, shape), d_per, written)
    _fault(fault, shape, "add_hours")
    if given is not None:
        return _finish(result, given, None, shape, "add_hours")
    return _times_out(t, result.view(_np.int64), "add_hours")


def hours_between(begin, end, *, cal=None, hours=None, zone=None, out=None):
    """The working time from each begin time to each end time: the time of
    the openings in [begin, end), and minus that of [end, begin) when end
    comes first.  timedelta64[s] for numpy (NaT where a time is NaT),
    ``datetime.timedelta`` for Python's times, pandas timedelta data for
    pandas.  Both times must be of one kind: wall-clock times (naive) or
    instants (tz-aware).

    >>> hours_between("2027-01-09T10:00", "2027-01-10T10:00", cal="none", hours="09:00-17:00", zone="UTC")
    numpy.timedelta64(0,'s')
    """
    wh = _working_hours(cal, hours, zone, "hours_between")
    begin, end = _aligned_pair(begin, end)
    a, b = _times(begin, "hours_between", "begin"), _times(end, "hours_between", "end")
    if a.naive != b.naive:
        raise ValueError("daycount.hours_between: begin and end must both be wall-clock times (naive) or both "
                         "instants (tz-aware)")
    # One unit for both.
    per = max(a.per_second, b.per_second)
    ac, bc = (_np.where(x.counts == _NAT, _NAT, x.counts * (per // x.per_second)) for x in (a, b))
    shape = _np.broadcast_shapes(ac.shape, bc.shape)
    lead = _lead(a, b)
    _check_length(lead, shape, "hours_between")
    if out is not None and lead.kind != "numpy":
        raise ValueError("daycount.hours_between: out= takes the answers of numpy times alone")
    result, given = _result(out, shape, "timedelta64[s]", "hours_between")
    written = result.reshape(-1).view(_np.int64)
    fault = _core.hours_between(wh, _flat(ac, shape), _flat(bc, shape), per, a.naive, written)
    _fault(fault, shape, "hours_between")
    if given is not None:
        return _finish(result, given, None, shape, "hours_between")
    if lead.kind == "numpy":
        return result[()] if result.ndim == 0 else result
    flat = result.reshape(-1)
    if lead.kind in ("python", "timestamp"):
        value = flat[0]
        if value == _np.timedelta64("NaT"):
            return lead.pd.NaT if lead.kind == "timestamp" else None
        delta = _datetime.timedelta(seconds=int(value.astype(_np.int64)))
        return lead.pd.Timedelta(delta) if lead.kind == "timestamp" else delta
    values = lead.pd.TimedeltaIndex(flat.astype("timedelta64[ns]"))
    if lead.kind == "index":
        return values.rename(lead.name)
    return lead.pd.Series(values, index=lead.index, name=lead.name)


def _open_or_next(times, cal, hours, zone, out, question, function):
    wh = _working_hours(cal, hours, zone, function)
    t = _times(times, function, "times")
    shape = t.counts.shape
    _check_length(t, shape, function)
    if out is not None and t.kind != "numpy":
        raise ValueError(f"daycount.{function}: out= takes the answers of numpy times alone")
    dtype = _np.bool_ if question == 0 else f"datetime64[{t.unit}]"
    result, given = _result(out, shape, dtype, function)
    written = result.reshape(-1) if question == 0 else result.reshape(-1).view(_np.int64)
    missing = _np.zeros(written.shape, bool)
    counts = _np.ascontiguousarray(t.counts).reshape(-1)
    if question == 0 and t.kind in ("numpy", "python") and (counts == _NAT).any():
        i = int(_np.flatnonzero(counts == _NAT)[0])
        raise ValueError(f"daycount.{function}: {_where(i, shape)}times is NaT (not a time), which has no answer "
                         f"open or closed")
    fault = _core.open_or_next(wh, counts, t.per_second, t.naive, question, written, missing)
    _fault(fault, shape, function)
    if given is not None:
        return _finish(result, given, None, shape, function)
    if question != 0:
        return _times_out(t, result.view(_np.int64), function)
    if t.kind == "numpy":
        return result[()] if result.ndim == 0 else result
    if t.kind == "python":
        return bool(result.reshape(-1)[0])
    pd = t.pd
    if t.kind == "timestamp":
        return pd.NA if missing[0] else bool(result.reshape(-1)[0])
    values = pd.arrays.BooleanArray(result.reshape(-1), missing)
    if t.kind == "index":
        return pd.Index(values, name=t.name)
    return pd.Series(values, index=t.index, name=t.name)


def is_open(times, *, cal=None, hours=None, zone=None, out=None):
    """Whether each time lies in an opening of a working day (half open:
    the close itself is closed).  bool for numpy and Python's times,
    pandas' boolean for pandas, with <NA> where a time is missing.

    >>> is_open("2027-01-18T10:00", cal="us", hours="09:00-17:00", zone="UTC")   # Martin Luther King Day
    False
    """
    return _open_or_next(times, cal, hours, zone, out, 0, "is_open")


def next_open(times, *, cal=None, hours=None, zone=None, out=None):
    """Each time itself when it is open, else the start of the next
    opening; NaT gives NaT.  Raises ValueError when none is left in the
    calendar's years."""
    return _open_or_next(times, cal, hours, zone, out, 1, "next_open")


def next_close(times, *, cal=None, hours=None, zone=None, out=None):
    """The end of the opening each time lies in, else of the next one: the
    first time after it from which it is closed (openings that touch, as
    one day's 00:00-24:00 and the next's, are one); NaT gives NaT."""
    return _open_or_next(times, cal, hours, zone, out, 2, "next_close")


def opening_schedule(first, last, *, cal=None, hours=None, zone=None):
    """Each day's openings from ``first`` to ``last`` (dates, both
    included): a list of (datetime.date, working, openings), ``working``
    whether it is a working day (a day off has no openings) and
    ``openings`` its (open, close) pairs as numpy datetime64[s] wall-clock
    times of the calendar's zone (a close past midnight on the next day's
    date).  Raises ValueError for a day outside the calendar's years or
    ``last`` before ``first``.

    >>> opening_schedule("2027-01-08", "2027-01-09", cal="none", hours="09:00-17:00", zone="UTC")[0][2]
    [(numpy.datetime64('2027-01-08T09:00:00'), numpy.datetime64('2027-01-08T17:00:00'))]
    """
    wh = _working_hours(cal, hours, zone, "opening_schedule")
    days = []
    for value, what in ((first, "first"), (last, "last")):
        try:
            day = _np.datetime64(value, "D")
        except (ValueError, TypeError):
            raise ValueError(f"daycount.opening_schedule: {what} {_quoted(value)}: not a date (YYYY-MM-DD)") from None
        if _np.isnat(day):
            raise ValueError(f"daycount.opening_schedule: {what} is NaT (not a time)")
        days.append(int(day.astype(_np.int64)))
    try:
        listing = wh.schedule(days[0], days[1])
    except ValueError as e:
        raise ValueError(f"daycount.opening_schedule: {e}") from None
    epoch = _datetime.date(1970, 1, 1).toordinal()
    return [(_datetime.date.fromordinal(day + epoch), working,
             [(_np.datetime64(b, "s"), _np.datetime64(e, "s")) for b, e in openings])
            for day, working, _, openings in listing]
