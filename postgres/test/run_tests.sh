#!/usr/bin/env bash
# run_tests.sh - the extension's tests as the server runs them: pg_regress
# over test/sql/*.sql against test/expected/*.out (the names in
# test/schedule, or those given), in two throw-away clusters of a copy of
# the server that holds this build's extension (server.sh); the second is
# the remote of the postgres_fdw test.
#
#   run_tests.sh --build DIR --component NAME --pg-config FILE --daycalc FILE [TEST...]
#
# The tests read, through psql's \getenv: DAYCOUNT_DAYCALC (daycalc, for the
# comparison), DAYCOUNT_WORK (a folder the server writes and reads),
# DAYCOUNT_SOCKETS and DAYCOUNT_REMOTE_PORT (the remote cluster).
#
# Prints pg_regress's lines, the differences of failed tests, and a last
# line "N passed, N failed"; exits non-zero when a test failed or the run
# could not be set up.  The work folder is removed unless
# DAYCOUNT_KEEP_PG_WORK is set.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=server.sh
source "$here/server.sh"

usage() {
  echo "usage: $0 --build DIR --component NAME --pg-config FILE --daycalc FILE [TEST...]" >&2
  exit 2
}
tests_only=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --component) component=$2; shift 2 ;;
    --pg-config) pg_config=$2; shift 2 ;;
    --daycalc) daycalc=$2; shift 2 ;;
    --*) usage ;;
    *) tests_only+=("$1"); shift ;;
  esac
done
for v in build component pg_config daycalc; do
  [ -n "${!v:-}" ] || usage
done

work=$(mktemp -d "${TMPDIR:-/tmp}/daycount-pg.XXXXXX")
cleanup() {
  local status=$?
  pg_stop_all
  if [ -n "${DAYCOUNT_KEEP_PG_WORK:-}" ]; then
    echo "the work folder is kept: $work"
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
pg_fail() {
  echo "run_tests: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

# The tests and the programs they run, where the server's user reads them.
mkdir -p "$work/bin" "$work/out" "$work/files"
cp -r "$here" "$work/tests"
cp "$daycalc" "$work/bin/daycalc"
pg_setup "$work" "$build" "$component" "$pg_config"
pg_regress=$pg_pkglibdir/pgxs/src/test/regress/pg_regress
[ -x "$pg_regress" ] || pg_fail "no pg_regress at $pg_regress (Debian: postgresql-server-dev-15)"

main_port=54321
remote_port=54322
pg_start main $main_port "synchronous_commit = off" "max_parallel_workers = 4"
pg_start remote $remote_port "synchronous_commit = off"

if [ ${#tests_only[@]} -gt 0 ]; then
  names=("${tests_only[@]}")
else
  names=()
  while IFS= read -r line; do
    case $line in test:*) for name in ${line#test:}; do names+=("$name"); done ;; esac
  done <"$here/schedule"
fi

status=0
as_server_user env HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" LC_ALL=C.UTF-8 TZ=UTC PGTZ=UTC \
  DAYCOUNT_WORK="$work/files" DAYCOUNT_DAYCALC="$work/bin/daycalc" DAYCOUNT_SOCKETS="$work/sockets" \
  DAYCOUNT_REMOTE_PORT="$remote_port" \
  "$pg_regress" --bindir="$pg_server$pg_bindir" --inputdir="$work/tests" --outputdir="$work/out" \
  --host="$work/sockets" --port=$main_port --user=postgres --dbname=daycount_regress \
  --load-extension=daycount "${names[@]}" >"$work/pg_regress.log" 2>&1 || status=$?
cat "$work/pg_regress.log"

passed=$(grep -cE '^(test| ) +[a-z_0-9]+ +\.\.\. ok' "$work/pg_regress.log" || true)
failed=$(grep -cE '^(test| ) +[a-z_0-9]+ +\.\.\. FAILED' "$work/pg_regress.log" || true)
if [ -s "$work/out/regression.diffs" ]; then
  echo "---- regression.diffs:"
  cat "$work/out/regression.diffs"
fi
if [ "$status" != 0 ] && [ "$failed" = 0 ]; then
  echo "---- pg_regress exited with status $status; the end of the server's log:"
  tail -n 30 "$work/server-main.log"
  failed=1
fi
if [ "$failed" = 0 ] && [ "$passed" != ${#names[@]} ]; then
  echo "---- pg_regress reported $passed of ${#names[@]} tests as passed"
  failed=$((${#names[@]} - passed))
fi
# A backend that ended other than by an error is a crash, whatever the tests printed.
if grep -E 'terminated by signal|was terminated by|exited with exit code' \
     "$work/server-main.log" "$work/server-remote.log"; then
  echo "---- a backend ended abnormally (above)"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
