#!/usr/bin/env bash
# pg_bench.sh - the extension's counts in PostgreSQL beside the SQL that
# people write for them, and beside the server's own date arithmetic.
#
#   bash bench/pg_bench.sh [--build DIR] [--rows N] [--loop-rows L] [--runs R] [--slow-runs S] [--floor-only]
#
# Sets up a throw-away cluster of a copy of the server that holds the
# build's extension (postgres/test/server.sh; DIR defaults to build/, which
# must hold a build with the extension), and loads N rows (default
# 1,000,000) of (d, n, a, b): d uniform over 2000-2029, n uniform over
# 1..40 working days, a = d and b a uniform 0..60 days after it; fixed
# seed.  The SQL forms count with a table of the us calendar's observed
# holidays (from holidays(), so that the answers can agree), indexed by day.
#
# Then times, on the same rows, one query after another in one session:
#
#   add_working_days(d, n)                        the extension
#   d + n                                         the floor: the server's own date arithmetic
#   generate_series over the days after d,        the common SQL form
#     weekends and the holidays table left out
#   a PL/pgSQL loop stepping a day at a time      the common procedural form
#
#   add_working_time(t, w, 'nyse')                the extension's working hours, on
#   t + w                                         N rows of (t, w): t uniform over
#                                                 2000-2029, w 1 minute to 40 hours;
#                                                 the floor the server's own
#
#   working_days_between(a, b)                    the extension
#   b - a                                         the floor
#   generate_series over (a, b], weekends and     the common SQL form
#     holidays left out, counted
#   count-by-weeks arithmetic less a count of     the other common SQL form
#     the holidays in (a, b] (a subquery)
#   a PL/pgSQL loop stepping a day at a time      the common procedural form
#
# Each query aggregates its answers (count(answer)), so that no row is
# sent to the client and the time is the server's; the fast queries take
# the least of R runs (default 7), the slow ones of S (default 1).  The
# PL/pgSQL loops, some 10,000 times slower than the extension, run on the
# first L of the rows (default 100,000; the rows are in random order), and
# every ratio is of the times a row.  Every
# SQL form's query counts the rows on which its answer differs from the
# extension's, in the same pass (the extension's part is under 1% of its
# time): each must count 0, or the script fails.  One core (no parallel
# workers), no JIT.  Prints a table of the times, the time a row and the
# ratios.  --floor-only times the extension and the floors alone.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$source_dir/build
rows=1000000
loop_rows=100000
runs=7
slow_runs=1
floor_only=0
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --loop-rows) loop_rows=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --slow-runs) slow_runs=$2; shift 2 ;;
    --floor-only) floor_only=1; shift ;;
    *) echo "usage: $0 [--build DIR] [--rows N] [--loop-rows L] [--runs R] [--slow-runs S] [--floor-only]" >&2
       exit 2 ;;
  esac
done

[ "$loop_rows" -le "$rows" ] || loop_rows=$rows

# shellcheck source=../postgres/test/server.sh
source "$source_dir/postgres/test/server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/daycount-pg-bench.XXXXXX")
trap 'pg_stop_all; rm -rf "$work"' EXIT
pg_fail() {
  echo "pg_bench: $*" >&2
  exit 1
}
pg_config=$(sed -n 's/^DAYCOUNT_PG_CONFIG:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$pg_config" ] || pg_fail "$build was configured without the PostgreSQL extension"
pg_setup "$work" "$build" postgresql "$pg_config"
port=54331
pg_start bench $port "shared_buffers = 512MB" "max_parallel_workers_per_gather = 0" "jit = off" \
  "work_mem = 64MB" "synchronous_commit = off"

echo "loading $rows rows ..."
pg_psql $port >/dev/null <<SQL
CREATE EXTENSION daycount;
SELECT setseed(0.42);
CREATE TABLE rows AS
SELECT i AS id, d, 1 + floor(random() * 40)::int AS n, d AS a, d + floor(random() * 61)::int AS b
  FROM (SELECT i, date '2000-01-01' + floor(random() * 10958)::int AS d FROM generate_series(1, $rows) i) t;
CREATE TABLE times AS
SELECT i AS id, timestamptz '2000-01-01 00:00+00' + random() * interval '30 years' AS t,
       make_interval(mins => 1 + floor(random() * 2400)::int) AS w
  FROM generate_series(1, $rows) i;
CREATE TABLE us_holidays AS SELECT day FROM holidays(1999, 2031, 'us');
ALTER TABLE us_holidays ADD PRIMARY KEY (day);
CREATE VIEW loop_rows AS SELECT * FROM rows WHERE id <= $loop_rows;
VACUUM ANALYZE rows;
VACUUM ANALYZE times;
VACUUM ANALYZE us_holidays;

-- The procedural forms: a day at a time, weekends and the holidays table left out.
CREATE FUNCTION plpgsql_add(d date, n integer) RETURNS date LANGUAGE plpgsql STABLE AS \$\$
DECLARE
  counted integer := 0;
BEGIN
  WHILE counted < n LOOP
    d := d + 1;
    IF extract(isodow FROM d) < 6 AND NOT EXISTS (SELECT 1 FROM us_holidays WHERE day = d) THEN
      counted := counted + 1;
    END IF;
  END LOOP;
  RETURN d;
END
\$\$;
CREATE FUNCTION plpgsql_between(a date, b date) RETURNS integer LANGUAGE plpgsql STABLE AS \$\$
DECLARE
  counted integer := 0;
BEGIN
  WHILE a < b LOOP
    a := a + 1;
    IF extract(isodow FROM a) < 6 AND NOT EXISTS (SELECT 1 FROM us_holidays WHERE day = a) THEN
      counted := counted + 1;
    END IF;
  END LOOP;
  RETURN counted;
END
\$\$;
SQL

# name|query|fast or slow
queries=(
  "add_working_days(d, n)|SELECT count(add_working_days(d, n)) FROM rows|fast"
  "d + n (the floor)|SELECT count(d + n) FROM rows|fast"
  "generate_series and the holidays table|SELECT count(*) FILTER (WHERE r IS DISTINCT FROM add_working_days(d, n)) FROM (SELECT d, n, (SELECT g::date FROM generate_series(d + 1, d + 2 * n + 14, interval '1 day') g WHERE extract(isodow FROM g) < 6 AND g::date NOT IN (SELECT day FROM us_holidays) ORDER BY g OFFSET n - 1 LIMIT 1) AS r FROM rows) t|slow"
  "PL/pgSQL loop|SELECT count(*) FILTER (WHERE plpgsql_add(d, n) IS DISTINCT FROM add_working_days(d, n)) FROM loop_rows|loop"
  "add_working_time(t, w, 'nyse')|SELECT count(add_working_time(t, w, 'nyse')) FROM times|fast"
  "t + w (the floor)|SELECT count(t + w) FROM times|fast"
  "working_days_between(a, b)|SELECT count(working_days_between(a, b)) FROM rows|fast"
  "b - a (the floor)|SELECT count(b - a) FROM rows|fast"
  "generate_series and the holidays table|SELECT count(*) FILTER (WHERE r IS DISTINCT FROM working_days_between(a, b)) FROM (SELECT a, b, (SELECT count(*)::int FROM generate_series(a + 1, b, interval '1 day') g WHERE extract(isodow FROM g) < 6 AND g::date NOT IN (SELECT day FROM us_holidays)) AS r FROM rows) t|slow"
  "weeks arithmetic, holidays subquery|SELECT count(*) FILTER (WHERE r IS DISTINCT FROM working_days_between(a, b)) FROM (SELECT a, b, ((b - date '1999-12-27') / 7 * 5 + least((b - date '1999-12-27') % 7 + 1, 5)) - ((a - date '1999-12-27') / 7 * 5 + least((a - date '1999-12-27') % 7 + 1, 5)) - (SELECT count(*)::int FROM us_holidays h WHERE h.day > a AND h.day <= b AND extract(isodow FROM h.day) < 6) AS r FROM rows) t|slow"
  "PL/pgSQL loop|SELECT count(*) FILTER (WHERE plpgsql_between(a, b) IS DISTINCT FROM working_days_between(a, b)) FROM loop_rows|loop"
)

# time_query QUERY RUNS: the least time of RUNS runs in ms, and the answer.
time_query() {
  local query=$1 runs=$2 script=$work/query.sql
  {
    echo '\timing on'
    for _ in $(seq "$runs"); do echo "$query;"; done
  } >"$script"
  chmod 644 "$script"
  pg_psql $port -At -f "$script" >"$work/timed.txt" || pg_fail "the query failed: $query"
  best=$(sed -n 's/^Time: \([0-9.]*\) ms.*/\1/p' "$work/timed.txt" | sort -g | head -n 1)
  answer=$(grep -v '^Time:' "$work/timed.txt" | head -n 1)
}

# Warm the rows into the buffers.
time_query "SELECT count(*) FROM rows" 2

printf '%-42s %8s %10s %12s\n' "query" "rows" "ms" "ns a row"
for entry in "${queries[@]}"; do
  IFS='|' read -r name query speed <<<"$entry"
  [ "$floor_only" = 1 ] && [ "$speed" != fast ] && continue
  n_runs=$runs n_rows=$rows
  [ "$speed" = fast ] || n_runs=$slow_runs
  [ "$speed" = loop ] && n_rows=$loop_rows
  time_query "$query" "$n_runs"
  if [ "$speed" != fast ] && [ "$answer" != 0 ]; then
    pg_fail "$name: $answer rows differ from the extension's answers"
  fi
  per_row=$(echo "$best * 1000000 / $n_rows" | bc -l)
  printf '%-42s %8d %10.1f %12.1f' "$name" "$n_rows" "$best" "$per_row"
  case $name in
    add_working_days* | working_days_between* | add_working_time*) ours=$per_row; echo ;;
    *floor*) printf '   extension / floor: %.2fx\n' "$(echo "$ours / $per_row" | bc -l)" ;;
    *) printf '   this / extension: %.0fx\n' "$(echo "$per_row / $ours" | bc -l)" ;;
  esac
done
[ "$floor_only" = 1 ] || echo "every SQL form gave the extension's answer on every row it ran on"
