#!/usr/bin/python3
"""Due dates for a table of invoices: a pandas DataFrame column, then the
same on a dask DataFrame computed by a cluster of worker processes.

    python3 examples/python/due_dates.py [--rows N] [--partitions P] [--workers W] [--threads T]
                                         [--calendar NAME]

Each invoice is due its terms in working days after its date, counted on a
calendar (by default "us") with the office's own days off added.  The
calendar travels to the workers by its content (pickled as the text of its
calendar file, the extra days with it), so no worker needs its file; the
same code runs on a dask cluster of many machines (Client("scheduler:8786")
instead of the LocalCluster) where each has the module.
Exits 0 when the cluster's answers equal those of one process.
"""
import argparse
import sys

import numpy as np
import pandas as pd

import daycount


def due_dates(part, cal):
    """The due date of each invoice of `part`: its terms in working days
    after its date, a Series on the partition's index (the Series in give
    one out)."""
    return daycount.add(part["invoice_date"], part["terms"], cal=cal).rename("due")


def invoices(rows, seed):
    """A table of invoices: their dates over 2025-2030 and their terms."""
    rng = np.random.default_rng(seed)
    first = np.datetime64("2025-01-01")
    dates = first + rng.integers(0, 6 * 365, rows).astype("timedelta64[D]")
    return pd.DataFrame({
        "invoice": np.arange(rows),
        "invoice_date": pd.to_datetime(dates),
        "terms": rng.choice([10, 30, 45, 60], rows),
    })


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=100_000)
    parser.add_argument("--partitions", type=int, default=8)
    parser.add_argument("--workers", type=int, default=2)
    parser.add_argument("--threads", type=int, default=2, help="threads per worker")
    parser.add_argument("--calendar", default=daycount.DEFAULT_CALENDAR)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    cal = daycount.Calendar(args.calendar, holidays=[("2027-12-27", "Shutdown"), ("2028-12-26", "Shutdown")])
    frame = invoices(args.rows, args.seed)

    # One process: the whole column at once.
    local = due_dates(frame, cal)
    print(f"pandas: {len(frame):,} invoices, the first due {local.iloc[0].date()}, "
          f"the last {local.iloc[-1].date()}")

    # A cluster: the frame in partitions, each counted by a worker process.
    import dask.dataframe as dd
    from dask.distributed import Client, LocalCluster

    with LocalCluster(n_workers=args.workers, threads_per_worker=args.threads, processes=True,
                      host="127.0.0.1", dashboard_address=None) as cluster, Client(cluster):
        parts = dd.from_pandas(frame, npartitions=args.partitions)
        # meta= says what comes back, so that dask does not call due_dates on
        # a made-up partition to find out.
        distributed = parts.map_partitions(due_dates, cal, meta=("due", "datetime64[ns]")).compute()

    same = distributed.equals(local)
    print(f"dask: {args.partitions} partitions on {args.workers} worker processes: "
          f"{'the same due dates' if same else 'DIFFERENT due dates'}")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
