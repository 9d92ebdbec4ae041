"""Working time from Python: the hand-checked table of tests/hours/cases.txt
(its calendars made into calendar files, as the C++ tests make them), on
numpy's wall-clock times and on tz-aware pandas instants alike; the units
of datetime64 and timedelta64 down to ns; NaT; a skipped wall-clock time
naming its index; the hours and zones given; against pandas'
CustomBusinessHour where its rules are ours."""
import datetime
import os
import zoneinfo

import numpy as np
import pandas as pd
import pytest

import daycount

HERE = os.path.dirname(__file__)
CASES = os.path.join(HERE, "..", "..", "tests", "hours", "cases.txt")
ZONES = os.environ.get("TZDIR", "")


def calendar_file(name, keys):
    """The calendar file of a calendar line of the table (as tests/hours/cases_file.h writes it)."""
    head, hours, shorts = f'name = "{name}"\ndescription = "cases.txt: {name}"\n', "", ""
    for kv in keys:
        key, value = kv.split("=", 1)
        if key == "days":
            head += f'extends = "{value}"\n'
        elif key == "weekend":
            days = [] if value == "none" else value.split(",")
            head += "weekend = [" + ", ".join(f'"{d}"' for d in days) + "]\n"
        elif key == "years":
            head += f"first_year = {value[:4]}\nlast_year = {value[5:]}\n"
        elif key == "zone":
            head += f'zone = "{value}"\n'
        elif key == "hours":
            hours += f'working = ["{value}"]\n'
        elif key == "short":
            for n, item in enumerate(value.split(";"), 1):
                shorts += f'\n[[holiday]]\nname = "short day {n}"\ndate = {item[:10]}\nhours = ["{item[11:]}"]\n'
        else:
            hours += f'{key} = ["{value}"]\n'
    return head + "\n[hours]\n" + hours + shorts


def read_table():
    calendars, zones, questions = {}, {}, []
    with open(CASES) as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "calendar":
                calendars[words[1]] = daycount.Calendar.from_toml(calendar_file(words[1], words[2:]), words[1] + ".toml")
                zones[words[1]] = dict(kv.split("=", 1) for kv in words[2:])["zone"]
                continue
            arrow = words.index("=>")
            questions.append((number, words[0], words[1], words[2:arrow], " ".join(words[arrow + 1:])))
    return calendars, zones, questions


def stamp(moment):
    """A tz-aware datetime as the table writes it: seconds and an offset's seconds when not 0."""
    text = moment.replace(tzinfo=None).isoformat()
    if text.endswith(":00"):
        text = text[:-3]
    offset = moment.utcoffset()
    sign = "-" if offset < datetime.timedelta(0) else "+"
    total = abs(int(offset.total_seconds()))
    text += f"{sign}{total // 3600:02d}:{total // 60 % 60:02d}"
    if total % 60:
        text += f":{total % 60:02d}"
    return text


PANDAS_FIRST, PANDAS_LAST = np.datetime64("1678-01-01T00:00"), np.datetime64("2261-12-31T00:00")


def wall_text(moment):
    text = moment.isoformat()
    return text[:-3] if text.endswith(":00") else text


def without_offset(answer):
    """A time stamp of the table as a wall-clock time: its offset left out."""
    if len(answer) < 19 or answer[10] != "T":
        return answer
    for sign in "+-":
        at = answer.find(sign, 16)
        if at > 0:
            return answer[:at]
    return answer


def refusal(message):
    if "does not exist" in message:
        return "error:skipped"
    if "duration '" in message:
        return "error:duration"
    if "the result of" in message or "the next" in message:
        return "error:result-outside"
    if "outside the years" in message:
        return "error:outside"
    return "error:" + message


class Asker:
    """The table's questions of one calendar, by numpy's wall-clock times or by pandas' instants."""

    def __init__(self, cal, zone, pandas):
        self.cal, self.tz, self.pandas = cal, zoneinfo.ZoneInfo(zone), pandas

    def time(self, text):
        """A time of the table: without an offset a wall-clock time (pandas: an instant of
        the zone, its first occurrence, as the library reads one); with one, an instant."""
        if text[-1] == "Z" or "+" in text[10:] or "-" in text[10:]:
            moment = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
            return pd.Series(pd.to_datetime([moment], utc=True)).dt.tz_convert(self.tz)
        wall = np.datetime64(text, "s")
        if not self.pandas or not PANDAS_FIRST <= wall <= PANDAS_LAST:
            return np.array([wall])
        aware = pd.Series([wall.astype("M8[ns]")]).dt.tz_localize(self.tz, ambiguous=np.array([True]))
        if aware.dt.tz_localize(None).iloc[0] != pd.Timestamp(wall):  # skipped: the wall-clock time, to be refused
            return np.array([wall])
        return aware

    def answer_text(self, answer):
        """An answer as the table writes it; a wall-clock answer without its offset, which
        a wall-clock time does not tell where the clocks show it twice."""
        value = answer.iloc[0] if isinstance(answer, pd.Series) else answer[0]
        if isinstance(value, pd.Timestamp) and value.tzinfo is not None:
            return stamp(value.to_pydatetime())
        return wall_text(np.datetime64(value, "s").astype(datetime.datetime))

    def ask(self, question, operands):
        cal = self.cal
        try:
            if question == "list":
                out = []
                for day, working, openings in daycount.opening_schedule(operands[0], operands[1], cal=cal):
                    text = day.isoformat() + ":" + ("closed" if not working else "none" if not openings else "")
                    text += ",".join(wall_text(b.astype(datetime.datetime)) + "/" + wall_text(e.astype(datetime.datetime))
                                     for b, e in openings)
                    out.append(text)
                return " ".join(out)
            t = self.time(operands[0])
            if question == "add":
                return self.answer_text(daycount.add_hours(t, operands[1], cal=cal))
            if question == "between":
                u = self.time(operands[1])
                if isinstance(t, pd.Series) != isinstance(u, pd.Series):  # one of each kind: both instants
                    t, u = [x if isinstance(x, pd.Series) else self.aware(x) for x in (t, u)]
                d = daycount.hours_between(t, u, cal=cal)
                seconds = int((d.iloc[0] if isinstance(d, pd.Series) else d[0]) / np.timedelta64(1, "s"))
                sign, seconds = ("-" if seconds < 0 else ""), abs(seconds)
                text = f"{sign}{seconds // 3600}:{seconds // 60 % 60:02d}"
                return text + (f":{seconds % 60:02d}" if seconds % 60 else "")
            if question == "open":
                answer = daycount.is_open(t, cal=cal)
                return "open" if (answer.iloc[0] if isinstance(answer, pd.Series) else answer[0]) else "closed"
            if question == "next-open":
                return self.answer_text(daycount.next_open(t, cal=cal))
            if question == "next-close":
                return self.answer_text(daycount.next_close(t, cal=cal))
        except ValueError as e:
            return refusal(str(e))
        raise AssertionError(f"no question {question}")

    def aware(self, wall):
        return pd.Series(wall).dt.tz_localize(self.tz, ambiguous=np.array([True]))


@pytest.fixture(scope="module")
def table():
    zoneinfo.reset_tzpath([ZONES] if ZONES else None)
    return read_table()


@pytest.mark.parametrize("pandas", [False, True], ids=["numpy wall-clock times", "pandas instants"])
def test_every_case_of_the_table(table, pandas):
    calendars, zones, questions = table
    assert len(questions) >= 40
    wrong = []
    for line, name, question, operands, want in questions:
        asker = Asker(calendars[name], zones[name], pandas)
        got = asker.ask(question, operands)
        if question in ("add", "next-open", "next-close") and not isinstance(asker.time(operands[0]), pd.Series):
            want = without_offset(want)  # answered as it was asked: a wall-clock time
        if question == "list":  # wall-clock times of the zone
            want = " ".join(item[:11] + ",".join("/".join(without_offset(x) for x in pair.split("/"))
                                                 for pair in item[11:].split(",")) if "/" in item else item
                            for item in want.split(" "))
        if got != want:
            wrong.append(f"cases.txt:{line}: {name} {question} {' '.join(operands)}: {got}, not {want}")
    assert not wrong, "\n".join(wrong)


NY = dict(cal="none", hours="09:00-17:00", zone="America/New_York")


def test_units_down_to_ns_and_fractions_dropped():
    # Friday 2027-01-08 16:00 + 1 h: the close, in each unit of the times (those
    # coarser than a second answer in seconds).
    for unit in ("s", "ms", "us", "ns", "25ns"):
        t = np.array(["2027-01-08T16:00"], dtype=f"datetime64[{unit}]")
        got = daycount.add_hours(t, np.timedelta64(60, "m"), **NY)
        assert got.dtype == np.dtype(f"datetime64[{unit}]")
        assert got[0] == np.datetime64("2027-01-08T17:00")
    for unit in ("m", "h", "D"):
        got = daycount.add_hours(np.array(["2027-01-08T09"], dtype=f"datetime64[{unit}]"), np.timedelta64(1, "h"), **NY)
        assert got.dtype == np.dtype("datetime64[s]") and got[0] == np.datetime64("2027-01-08T10:00")
    # A fraction of a second is dropped: a time from the start of its second, a
    # duration toward zero.
    t = np.datetime64("2027-01-08T10:00:00.900", "ms")
    assert daycount.add_hours(t, np.timedelta64(1500, "ms"), **NY) == np.datetime64("2027-01-08T10:00:01.000")
    assert daycount.add_hours(t, np.timedelta64(-1500, "ms"), **NY) == np.datetime64("2027-01-08T09:59:59.000")
    assert daycount.hours_between(np.datetime64("2027-01-08T10:00:00.999"), np.datetime64("2027-01-08T10:00:02.001"),
                                  **NY) == np.timedelta64(2, "s")
    # Durations of any unit, Python's and text.
    start = np.datetime64("2027-01-08T09:00")
    for d in (np.timedelta64(90, "m"), datetime.timedelta(hours=1, minutes=30), "1h30m", pd.Timedelta("90min")):
        assert daycount.add_hours(start, d, **NY) == np.datetime64("2027-01-08T10:30")
    with pytest.raises(TypeError, match="a bare number has no unit"):
        daycount.add_hours(start, 8, **NY)
    with pytest.raises(ValueError, match="at index 1: duration '8': a duration needs a unit"):
        daycount.add_hours(start, ["8h", "8"], **NY)


def test_nat_and_a_skipped_time_naming_its_index():
    t = np.array(["2027-01-08T16:00", "NaT", "2027-01-11T08:00"], dtype="datetime64[s]")
    np.testing.assert_array_equal(daycount.add_hours(t, np.timedelta64(1, "h"), **NY),
                                  np.array(["2027-01-08T17:00", "NaT", "2027-01-11T10:00"], dtype="datetime64[s]"))
    np.testing.assert_array_equal(daycount.add_hours(t[:1], np.array([1, "NaT"], dtype="timedelta64[h]"), **NY),
                                  np.array(["2027-01-08T17:00", "NaT"], dtype="datetime64[s]"))
    assert np.isnat(daycount.hours_between(t, t[0], **NY)[1])
    assert np.isnat(daycount.next_open(t, **NY)[1])
    with pytest.raises(ValueError, match=r"is_open: at index 1: times is NaT"):
        daycount.is_open(t, **NY)
    assert all(np.isnat(daycount.add_hours(np.array(["NaT"] * 2, "datetime64[s]"), "1h", **NY)))
    skipped = np.array(["2027-01-08T10:00", "2027-03-14T02:30"], dtype="datetime64[m]")
    with pytest.raises(ValueError, match=r"add_hours: at index 1: T '2027-03-14T02:30': it does not exist in "
                                         r"America/New_York: the clocks go from 2027-03-14T02:00 to 2027-03-14T03:00"):
        daycount.add_hours(skipped, "1h", **NY)
    with pytest.raises(ValueError, match=r"at index \(1, 0\): the result of 9999-12-31T16:00-05:00 \+ 2:00 lies "
                                         r"outside the years of calendar 'none' \(1583-9999\)"):
        daycount.add_hours(np.array([["2027-01-08T10:00"], ["9999-12-31T16:00"]], "datetime64[s]"), "2h", **NY)


def test_pandas_instants_answered_in_their_own_zone():
    berlin = pd.Series(pd.to_datetime(["2027-01-08T22:00", None, "2027-01-09T09:00"]).tz_localize("Europe/Berlin"),
                       index=list("abc"), name="ticket")
    due = daycount.add_hours(berlin, pd.Timedelta("1h"), **NY)  # 16:00 New York + 1 h: the close, 17:00 = 23:00 Berlin
    pd.testing.assert_series_equal(
        due, pd.Series(pd.to_datetime(["2027-01-08T23:00", None, "2027-01-11T16:00"]).tz_localize("Europe/Berlin"),
                       index=list("abc"), name="ticket"))
    assert str(due.dt.tz) == "Europe/Berlin"
    flags = daycount.is_open(berlin, **NY)
    pd.testing.assert_series_equal(flags, pd.Series([True, None, False], index=list("abc"), name="ticket",
                                                    dtype="boolean"))
    spent = daycount.hours_between(berlin, berlin + pd.Timedelta("3D"), **NY)
    assert spent.iloc[0] == pd.Timedelta("8h") and pd.isna(spent.iloc[1])
    index = pd.DatetimeIndex(berlin.dropna(), name="t")
    opened = daycount.next_open(index, **NY)
    assert isinstance(opened, pd.DatetimeIndex) and opened.name == "t"
    assert list(opened.strftime("%Y-%m-%dT%H:%M%z")) == ["2027-01-08T22:00+0100", "2027-01-11T15:00+0100"]
    # Python's own datetimes: naive a wall-clock time, aware an instant in its zone.
    assert daycount.add_hours(datetime.datetime(2027, 1, 8, 16, 30), "1h", **NY) == datetime.datetime(2027, 1, 11, 9, 30)
    aware = datetime.datetime(2027, 1, 8, 21, 30, tzinfo=datetime.timezone.utc)
    assert daycount.add_hours(aware, "1h", **NY) == datetime.datetime(2027, 1, 11, 14, 30, tzinfo=datetime.timezone.utc)


def test_the_hours_given_and_their_faults():
    with pytest.raises(ValueError, match=r"add_hours: calendar 'us' has no opening hours: give them \(hours, such as "
                                         r"09:00-17:00\)"):
        daycount.add_hours("2027-01-08T10:00", "1h", cal="us")
    with pytest.raises(ValueError, match=r"hours '9-17': '9' is no time of day"):
        daycount.is_open("2027-01-08T10:00", cal="us", hours="9-17", zone="UTC")
    with pytest.raises(ValueError, match=r"zone 'Mars/Olympus_Mons': unknown time zone: zone names come from the IANA"):
        daycount.is_open("2027-01-08T10:00", cal="us", hours="09:00-17:00", zone="Mars/Olympus_Mons")
    with pytest.raises(ValueError, match=r"zone 'Asia/Tokyo': calendar 'nyse' counts its hours in its own zone, "
                                         r"America/New_York"):
        daycount.is_open("2027-01-08T10:00", cal="nyse", zone="Asia/Tokyo")
    # nyse's own: its session, and an early close.
    assert daycount.is_open("2027-11-26T13:30", cal="nyse") == np.False_
    assert daycount.next_close("2027-11-26T10:00", cal="nyse") == np.datetime64("2027-11-26T13:00")
    days = daycount.opening_schedule("2027-11-25", "2027-11-26", cal="nyse")
    assert days == [(datetime.date(2027, 11, 25), False, []),
                    (datetime.date(2027, 11, 26), True, [(np.datetime64("2027-11-26T09:30"),
                                                          np.datetime64("2027-11-26T13:00"))])]
    # A joint calendar takes none of its parts' hours; given, they count on its days off.
    with pytest.raises(ValueError, match=r"calendar 'nyse\+uk' has no opening hours: a joint calendar takes none of "
                                         r"its parts'"):
        daycount.is_open("2027-01-08T10:00", cal="nyse+uk")
    joint = daycount.joined("nyse", "uk")
    assert daycount.add_hours("2026-12-24T11:00", "1h", cal=joint, hours="09:30-11:30",
                              zone="America/New_York") == np.datetime64("2026-12-29T10:00")


def test_broadcasting_and_out():
    t = np.array(["2027-01-08T09:00", "2027-01-08T16:00"], dtype="datetime64[s]")
    d = np.array([[1], [2]], dtype="timedelta64[h]")
    np.testing.assert_array_equal(daycount.add_hours(t, d, **NY),
                                  np.array([["2027-01-08T10:00", "2027-01-08T17:00"],
                                            ["2027-01-08T11:00", "2027-01-11T10:00"]], dtype="datetime64[s]"))
    out = np.empty(2, "datetime64[s]")
    assert daycount.add_hours(t, "1h", out=out, **NY) is out
    with pytest.raises(TypeError, match="out must have dtype datetime64"):
        daycount.add_hours(t, "1h", out=np.empty(2, "datetime64[ms]"), **NY)


def test_against_pandas_custom_business_hour_where_its_rules_are_ours():
    """pandas' CustomBusinessHour on the same instants: its answer is ours
    where its rules agree: an answer inside an opening, not at a close (pandas
    moves an answer that ends at the close to the next opening), from an open
    start."""
    rng = np.random.default_rng(5)
    starts = np.datetime64("2027-01-04T09:00") + rng.integers(0, 60 * 24 * 365, 1000).astype("timedelta64[m]")
    holidays = [d for d, _ in daycount.holidays(2027, 2028, cal="fed")]
    hour = pd.offsets.CustomBusinessHour(start="09:00", end="17:00", weekmask="Mon Tue Wed Thu Fri", holidays=holidays)
    compared = 0
    ours = daycount.add_hours(starts, np.timedelta64(3, "h"), cal="fed", hours="09:00-17:00", zone="UTC")
    open_ = daycount.is_open(starts, cal="fed", hours="09:00-17:00", zone="UTC")
    closes = daycount.next_close(ours, cal="fed", hours="09:00-17:00", zone="UTC")
    for s, o, is_open_, close in zip(starts, ours, open_, closes):
        if not is_open_ or o == close:
            continue
        theirs = pd.Timestamp(s) + 3 * hour
        assert theirs.to_datetime64() == o, (s, o, theirs)
        compared += 1
    assert compared > 100
