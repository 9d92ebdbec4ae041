#!/usr/bin/env python3
"""daycalc's iCalendar output read back by a calendar library: every event
an all-day event of one day, UIDs unique and stable between runs, the
summaries the holidays' names, a DESCRIPTION for exactly the holidays the
text list marks as observed on another day than their own, for each
built-in calendar, the shipped us and a calendar file with a holiday on
the last day of the range and two rules that give one name on one day (one
event)."""
import os
import subprocess
import sys
import tempfile
from datetime import date, timedelta

import icalendar

daycalc = sys.argv[1]


def export(cal, first, last, stamp):
    env = dict(os.environ, SOURCE_DATE_EPOCH=str(stamp))
    env.pop("DAYCALC_CAL", None)
    run = subprocess.run([daycalc, "holidays", "--cal", cal, "--format", "ics", str(first), str(last)],
                         capture_output=True, env=env, check=True)
    return run.stdout


def text_list(cal, first, last):
    env = dict(os.environ)
    env.pop("DAYCALC_CAL", None)
    out = subprocess.run([daycalc, "holidays", "--cal", cal, str(first), str(last)], capture_output=True,
                         env=env, check=True, text=True).stdout
    # "2027-07-05  Mon  Independence Day  (observed; falls on Sunday, 2027-07-04)"
    listed = []
    for line in out.splitlines():
        name, _, note = line[17:].partition("  (observed; ")
        listed.append((date.fromisoformat(line[:10]), name, "Observed; " + note[:-1] if note else None))
    return listed


ENDS = """name = "ends"
description = "The last day of the range, and one name given twice"
weekend = ["Sat", "Sun"]
[[holiday]]
name = "Last Day"
date = 9999-12-31
[[holiday]]
name = "Founders"
month = 12
day = 27
[[holiday]]
name = "Founders"
month = 12
weekday = "Mon"
nth = -1
"""

folder = tempfile.TemporaryDirectory()
ends = os.path.join(folder.name, "ends.toml")
with open(ends, "w") as f:
    f.write(ENDS)

failures = []
for cal, first, last in [("fed", 2020, 2030), ("ca", 1583, 1600), ("ca", 9990, 9999), ("us", 2020, 2030),
                         (ends, 9990, 9999)]:
    data = export(cal, first, last, 1767225600)
    for line in data.split(b"\r\n")[:-1]:
        if len(line) > 75 or b"\n" in line:
            failures.append(f"{cal}: a line of {len(line)} octets or with a bare LF: {line[:40]!r}")
    parsed = icalendar.Calendar.from_ical(data)
    if str(parsed.get("VERSION")) != "2.0" or not parsed.get("PRODID"):
        failures.append(f"{cal}: no VERSION 2.0 or PRODID")
    # An event with a DATE start and no end is one day long (RFC 5545 3.6.1).
    events = [(e.get("DTSTART").dt, e.get("DTEND").dt if e.get("DTEND") else None, str(e.get("SUMMARY")),
               str(e.get("UID")), str(e.get("DESCRIPTION")) if e.get("DESCRIPTION") else None)
              for e in parsed.walk("VEVENT")]
    expected = []  # the text list, a name given twice on one day once
    for holiday in text_list(cal, first, last):
        if holiday not in expected:
            expected.append(holiday)
    if [(s, n, d) for s, _, n, _, d in events] != expected:
        failures.append(f"{cal} {first}-{last}: the events are not the holidays of the text list")
    if cal in ("us", "fed") and not any(d for *_, d in events):
        failures.append(f"{cal} {first}-{last}: no holiday observed on another day than its own")
    for start, end, *_ in events:
        one_day = end == start + timedelta(days=1) if end else start == date.max
        if not isinstance(start, date) or not one_day:
            failures.append(f"{cal}: an event {start}..{end} is not one whole day")
    uids = [u for _, _, _, u, _ in events]
    if len(set(uids)) != len(uids):
        failures.append(f"{cal}: UIDs repeat")
    again = icalendar.Calendar.from_ical(export(cal, first, last, 0))
    if [str(e.get("UID")) for e in again.walk("VEVENT")] != uids:
        failures.append(f"{cal}: the UIDs differ between two exports")

for f in failures:
    print("ics_check:", f, file=sys.stderr)
sys.exit(1 if failures else 0)
