"""What the tests share: a user's folder of their own, the shipped calendar
files, and numpy's view of a calendar (its weekmask and its holidays) for
the cross-checks."""
import os
import shutil
import tempfile

import numpy as np
import pytest

# No test reads the calendars of the user who runs them: HOME and
# XDG_CONFIG_HOME name an empty folder of this run's own, from before the
# module is imported to the end of the run; a test that needs calendar files
# of a user's folder makes that folder itself.
_HOME = tempfile.mkdtemp(prefix="daycount-python-tests.")
os.environ["HOME"] = _HOME
os.environ["XDG_CONFIG_HOME"] = os.path.join(_HOME, ".config")

import daycount  # noqa: E402  (after the folders above)


def pytest_unconfigure(config):
    shutil.rmtree(_HOME, ignore_errors=True)

SHIPPED = os.path.join(os.path.dirname(__file__), "..", "..", "calendars", "shipped")


@pytest.fixture(scope="session")
def us():
    return daycount.Calendar("us")


def numpy_calendar(cal):
    """The same calendar for numpy's busday functions: its weekmask and every
    holiday it observes."""
    days = [d for d, _ in cal.holidays(cal.first_year, cal.last_year)]
    return np.busdaycalendar(weekmask=cal.weekmask, holidays=np.array(days, dtype="datetime64[D]"))


def random_days(rng, cal, size, first=None, last=None):
    first = np.datetime64(f"{first or cal.first_year}-01-01")
    last = np.datetime64(f"{last or cal.last_year}-12-31")
    span = int((last - first).astype(np.int64))
    return first + rng.integers(0, span + 1, size).astype("timedelta64[D]")
