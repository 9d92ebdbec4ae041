"""Threads: one calendar shared by many gives the serial answers, and a long
call leaves the interpreter to the others (the GIL is released)."""
import sys
import threading
import time

import numpy as np

import daycount
from conftest import random_days


def test_threads_sharing_a_fresh_calendar_give_the_serial_answers():
    rng = np.random.default_rng(3)
    probe = daycount.Calendar("ca")
    dates = random_days(rng, probe, 20_000)
    n = rng.integers(-5000, 5000, dates.size)
    n[(dates < np.datetime64("1600-01-01")) & (n < 0)] *= -1
    n[(dates > np.datetime64("9980-01-01")) & (n > 0)] *= -1
    expected = daycount.add(dates, n, cal=probe)
    for _ in range(3):
        shared = daycount.Calendar("ca")  # not built yet: the threads race to build it
        answers = [None] * 8
        def work(t):
            if t % 2:  # one date at a time: the year-at-a-time count
                answers[t] = np.array([daycount.add(d, k, cal=shared) for d, k in zip(dates[:300], n[:300])])
            else:
                answers[t] = daycount.add(dates, n, cal=shared)
        threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for t, got in enumerate(answers):
            np.testing.assert_array_equal(got, expected[:got.size], err_msg=f"thread {t}")


def test_a_long_call_releases_the_interpreter():
    # With a switch interval longer than the test, the other thread runs
    # only while this one lets the interpreter go of its own accord: in the
    # loops, when they run without the GIL (the arguments are already
    # datetime64[D] and contiguous, so numpy gives nothing away before).
    cal = daycount.Calendar("ca")
    rng = np.random.default_rng(5)
    a, b = random_days(rng, cal, 2_000_000), random_days(rng, cal, 2_000_000)
    daycount.between(a[:100], b[:100], cal=cal)  # built
    ticks = [0]
    stop = threading.Event()
    def count():
        while not stop.is_set():
            ticks[0] += 1
            time.sleep(0)  # lets the interpreter go, and takes it back when it is free
    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    ticker = threading.Thread(target=count)
    try:
        ticker.start()
        while ticks[0] == 0:  # the ticker runs, and waits for the interpreter
            time.sleep(0.001)
        during = []
        for _ in range(3):
            before = ticks[0]
            daycount.between(a, b, cal=cal)
            during.append(ticks[0] - before)
    finally:
        stop.set()
        sys.setswitchinterval(interval)
        ticker.join()
    # Holding the interpreter, the loops would leave the ticker no tick at
    # all; how many it gets while they run depends on the processors free
    # for it, which a loaded machine may hardly give.
    assert sum(during) > 0, during
