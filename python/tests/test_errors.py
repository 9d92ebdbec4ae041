"""Every fault: its exception type and numpy-style message, naming the
function, the element and the value."""
import os
import re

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
    # NaT is no day off, whatever makes it.
    (lambda: daycount.Calendar("us", holidays=["2027-12-27", "NaT"]), ValueError,
     r"^daycount\.Calendar: at index 1: holidays 'NaT' is NaT \(not a time\)$"),
    (lambda: daycount.Calendar("us", holidays=[("", "Blank")]), ValueError, r"at index 0: holidays '' is NaT"),
    (lambda: daycount.Calendar("us", holidays=[np.datetime64("NaT")]), ValueError, r"at index 0: holidays .* is NaT"),
    (lambda: daycount.Calendar("us", holidays=[None]), ValueError, r"at index 0: holidays 'None' is NaT"),
    (lambda: daycount.Calendar("none", weekend=np.ones(6, bool)), ValueError, r"a list of seven 1s and 0s"),
    (lambda: daycount.Calendar("none", weekend=5), TypeError, r"weekend must be text or a list of seven"),
    # The years of holidays: whole numbers, then the calendar's.
    (lambda: daycount.holidays(2027.5), TypeError, r"^daycount\.holidays: first_year must be a whole number, not float$"),
    (lambda: daycount.holidays(2027, np.float64(2028)), TypeError, r"last_year must be a whole number, not float64"),
    (lambda: daycount.holidays("2027"), TypeError, r"first_year must be a whole number, not str$"),
    (lambda: daycount.holidays(True), TypeError, r"first_year must be a whole number, not bool$"),
    (lambda: daycount.Calendar("us").holidays(2027.0), TypeError, r"^daycount\.Calendar\.holidays: first_year"),
    (lambda: daycount.holidays(2 ** 40), ValueError, r"^LAST_YEAR '1099511627776': " + YEARS + "$"),
    (lambda: daycount.holidays(-2 ** 40, 2027), ValueError, r"^YEAR '-1099511627776': " + YEARS + "$"),
    (lambda: daycount.holidays(2 ** 40, 2027), ValueError, r"^LAST_YEAR '2027': before YEAR 1099511627776$"),
    (lambda: daycount.Calendar.from_toml("name = 3\n", "mine.toml"), ValueError,
     r"^mine\.toml:1: 'name' must be a string, not an integer$"),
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


# Every character that acts on a terminal instead of showing (the C0 and C1
# controls, DEL, the line separators, the bidirectional controls).
CONTROL = re.compile("[\x00-\x1f\x7f-\x9f\u2028\u2029\u202a-\u202e\u2066-\u2069]")
ESC = "\x1b]0;pwned\x07"


def test_no_control_character_of_an_argument_reaches_a_message(tmp_path):
    (tmp_path / f"bad{ESC}.toml").write_text('name = "x"\ndescription = "y"\nweekend = []\nfoo = 1\n')
    (tmp_path / f"days{ESC}.txt").write_text("2027-13-01\n")
    (tmp_path / f"folder{ESC}").mkdir()
    calls = [
        lambda: daycount.Calendar(str(tmp_path / f"nowhere{ESC}.toml")),
        lambda: daycount.Calendar(str(tmp_path / f"bad{ESC}.toml")),
        lambda: daycount.Calendar(str(tmp_path / f"folder{ESC}")),
        lambda: daycount.Calendar(str(tmp_path / f"folder{ESC}") + "/"),
        lambda: daycount.Calendar(f"name{ESC}"),
        lambda: daycount.add("2027-01-01", 1, cal=f"name{ESC}"),
        lambda: daycount.Calendar("us", weekend=f"sat,{ESC}"),
        lambda: daycount.Calendar("us", weekend=f"{ESC},sat"),
        lambda: daycount.Calendar("us", weekend=[ESC] * 7),
        lambda: daycount.Calendar("us", holidays=str(tmp_path / f"nowhere{ESC}.txt")),
        lambda: daycount.Calendar("us", holidays=str(tmp_path / f"days{ESC}.txt")),
        lambda: daycount.read_holidays(tmp_path / f"days{ESC}.txt"),
        lambda: daycount.Calendar("us", holidays=[("2027-01-01", f"Bell{ESC}")]),
        lambda: daycount.Calendar("us", holidays=[f"2027-01-01{ESC}"]),
        lambda: daycount.Calendar("us", holidays=[("2027-01-01", 5, ESC)]),
        lambda: daycount.add(f"2027-01-01{ESC}", 1),
        lambda: daycount.between("2027-01-01", ["2027-01-02", f"{ESC}"]),
        lambda: daycount.add("2027-01-01", 1, calendar_days=True, land=ESC),
        lambda: daycount.Calendar.from_toml("name = 3\n", f"mine{ESC}.toml"),
        lambda: daycount.Calendar.from_toml(f'name = "x"\ndescription = "y"\nextends = "{ESC[1:-1]}"\n'),
    ]
    for call in calls:
        with pytest.raises((ValueError, TypeError)) as caught:
            call()
        text = str(caught.value)
        assert not CONTROL.search(text), text
    # A file's name is escaped whole, however long.
    with pytest.raises(ValueError) as caught:
        daycount.Calendar(str(tmp_path / f"nowhere{ESC}.toml"))
    assert str(caught.value) == f"cannot read '{tmp_path}/nowhere\\x1b]0;pwned\\x07.toml': No such file or directory"


# A user's folder whose files send the search for a calendar round and
# round (a base that does not exist, files that extend themselves by name,
# in another letter case and by path, a ring of 200, joint calendars whose
# parts lead back: by '+', by `extends` lists, beside a file of [[part]]
# tables), read by a Python
# program with a stack of 256 KiB: every name gives the message of the file
# at fault, never a crash.
PROBE = """
import sys
import daycount
try:
    daycount.Calendar(sys.argv[1])
except ValueError as e:
    sys.stderr.write(str(e) + "\\n")
    sys.exit(2)
"""


def test_bases_that_loop_or_are_missing_on_a_small_stack(tmp_path):
    import resource
    import subprocess
    import sys

    folder = tmp_path / ".config" / "daycount" / "calendars"
    folder.mkdir(parents=True)

    def extending(name, base):
        (folder / f"{name}.toml").write_text(f'name = "{name}"\ndescription = "on {base}"\nextends = "{base}"\n')

    extending("typo", "su")
    extending("on_typo", "typo")
    extending("itself", "itself")
    extending("upper", "UPPER")
    extending("own_path", f"{folder}/own_path.toml")
    for i in range(200):
        extending(f"ring{i:03d}", f"ring{(i + 1) % 200:03d}")
    extending("self_joint", "us+self_joint")

    def listing(name, bases):
        (folder / f"{name}.toml").write_text(f'name = "{name}"\ndescription = "on {name}"\nextends = {bases}\n')

    listing("side_a", '["uk", "side_b"]')
    listing("side_b", '["nyse", "SIDE_A"]')
    (folder / "whole.toml").write_text('name = "whole"\ndescription = "two parts"\nweekend = []\n'
                                       '[[part]]\nname = "a"\nweekend = ["Sat", "Sun"]\n'
                                       '[[part]]\nname = "b"\nweekend = ["Fri"]\n')
    listing("whole_loop", '["whole", "whole_loop"]')
    f = f"{folder}/"
    typo = f"{f}typo.toml:3: extends 'su': unknown calendar 'su' (known: fed, ca, none, itself, on_typo, own_path, "
    loop = "calendars that extend one another in a loop: {0}{1}.toml extends {0}{1}.toml"
    cases = [
        ("typo", typo),
        (f"{f}typo.toml", typo),
        ("TYPO", typo),
        ("on_typo", typo),
        ("zz", "unknown calendar 'zz' (known: fed, ca, none, itself, on_typo, own_path, ring000, "),
        ("itself", f"{f}itself.toml:3: extends 'itself': " + loop.format(f, "itself")),
        ("upper", f"{f}upper.toml:3: extends 'UPPER': " + loop.format(f, "upper")),
        ("own_path", f"{f}own_path.toml:3: extends '"),
        ("ring000", f"{f}ring007.toml:3: extends 'ring008': more than 8 calendars extend one another: "),
        ("self_joint", f"{f}self_joint.toml:3: extends 'us+self_joint': joint calendar 'us+self_joint': "
         + loop.format(f, "self_joint")),
        ("side_a", f"{f}side_b.toml:3: extends 'SIDE_A': calendars that extend one another in a loop: "
         f"{f}side_a.toml extends {f}side_b.toml extends {f}side_a.toml"),
        ("whole_loop", f"{f}whole_loop.toml:3: extends 'whole_loop': " + loop.format(f, "whole_loop")),
        ("whole+typo", "joint calendar 'whole+typo': " + typo),
        ("whole+ring005", "joint calendar 'whole+ring005': "
         f"{f}ring012.toml:3: extends 'ring013': more than 8 calendars extend one another: "),
    ]
    env = dict(os.environ, HOME=str(tmp_path), XDG_CONFIG_HOME=str(tmp_path / ".config"))

    def small_stack():
        hard = resource.getrlimit(resource.RLIMIT_STACK)[1]
        resource.setrlimit(resource.RLIMIT_STACK, (256 * 1024, hard))

    for name, message in cases:
        run = subprocess.run([sys.executable, "-c", PROBE, name], env=env, preexec_fn=small_stack,
                             capture_output=True, text=True, timeout=120)
        assert run.returncode == 2, (name, run.returncode, run.stderr)
        assert run.stderr.startswith(message), (name, run.stderr)
        assert run.stderr.count("\n") == 1, (name, run.stderr)
