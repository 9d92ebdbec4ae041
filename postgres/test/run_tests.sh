#!/usr/bin/env bash
# run_tests.sh - the extension's tests as the server runs them: pg_regress
# over test/sql/*.sql against test/expected/*.out, in two throw-away
# clusters (the second is the remote of the postgres_fdw test).
#
# The extension is staged as its install rules put it (cmake --install
# --component, with DESTDIR), into a copy of the server: the server finds
# its share and lib folders relative to its own program, so a copy of the
# programs beside links to the installed share and lib files, with the
# staged files among them, is a server that holds this build's extension
# and no other, and nothing of the machine's installation changes.
#
# initdb refuses to run as root: as root, the clusters and pg_regress run as
# the user postgres (runuser), in a temporary folder of theirs.  The sockets
# lie in that folder (listen_addresses is empty: no TCP port is opened).
# HOME and XDG_CONFIG_HOME are folders of the run's own.
#
# Prints pg_regress's lines, the differences of failed tests, and a last
# line "N passed, N failed"; exits non-zero when a test failed or the run
# could not be set up.  The work folder is removed unless
# DAYCOUNT_KEEP_PG_WORK is set.
set -euo pipefail

usage() {
  echo "usage: $0 --build DIR --component NAME --module-dir DIR --extension-dir DIR --bindir DIR" \
       "--pkglibdir DIR --sharedir DIR --pg-regress FILE --daycalc FILE --tests DIR [TEST...]" >&2
  exit 2
}

tests_only=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --component) component=$2; shift 2 ;;
    --module-dir) module_dir=$2; shift 2 ;;
    --extension-dir) extension_dir=$2; shift 2 ;;
    --bindir) bindir=$2; shift 2 ;;
    --pkglibdir) pkglibdir=$2; shift 2 ;;
    --sharedir) sharedir=$2; shift 2 ;;
    --pg-regress) pg_regress=$2; shift 2 ;;
    --daycalc) daycalc=$2; shift 2 ;;
    --tests) tests=$2; shift 2 ;;
    --*) usage ;;
    *) tests_only+=("$1"); shift ;;
  esac
done
for v in build component module_dir extension_dir bindir pkglibdir sharedir pg_regress daycalc tests; do
  [ -n "${!v:-}" ] || usage
done

work=$(mktemp -d "${TMPDIR:-/tmp}/daycount-pg.XXXXXX")
server=$work/server
clusters=()

as_server_user() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

cleanup() {
  local status=$?
  for data in "${clusters[@]}"; do
    as_server_user "$server$bindir/pg_ctl" -D "$data" -m immediate stop >/dev/null 2>&1 || true
  done
  if [ -n "${DAYCOUNT_KEEP_PG_WORK:-}" ]; then
    echo "the work folder is kept: $work"
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap cleanup EXIT

fail() {
  echo "run_tests: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

# ---------------------------------------------------------------- the extension, staged

DESTDIR=$work/stage cmake --install "$build" --component "$component" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install --component $component failed"; }
staged_module=$work/stage$module_dir/daycount.so
staged_extension=$work/stage$extension_dir
[ -f "$staged_module" ] || fail "the install staged no $module_dir/daycount.so"
[ -f "$staged_extension/daycount.control" ] || fail "the install staged no $extension_dir/daycount.control"

# ---------------------------------------------------------------- a copy of the server

mkdir -p "$server$bindir" "$server$pkglibdir" "$server$sharedir/extension"
# The programs that find the share and lib folders from where they lie are
# copied (they resolve links); psql and pg_regress's others are linked.
for program in postgres initdb pg_ctl; do
  cp "$bindir/$program" "$server$bindir/"
done
for program in "$bindir"/*; do
  [ -e "$server$bindir/$(basename "$program")" ] || ln -s "$program" "$server$bindir/"
done
for file in "$pkglibdir"/*; do
  ln -s "$file" "$server$pkglibdir/"
done
for file in "$sharedir"/*; do
  [ "$(basename "$file")" = extension ] || ln -s "$file" "$server$sharedir/"
done
for file in "$sharedir"/extension/*; do
  case $(basename "$file") in daycount.control | daycount--*) continue ;; esac
  ln -s "$file" "$server$sharedir/extension/"
done
rm -f "$server$pkglibdir/daycount.so"
cp "$staged_module" "$server$pkglibdir/daycount.so"
cp "$staged_extension"/daycount.control "$staged_extension"/daycount--*.sql "$server$sharedir/extension/"

# The tests and the programs they run, where the server's user reads them.
cp -r "$tests" "$work/tests"
mkdir -p "$work/bin" "$work/home/.config" "$work/sockets" "$work/out" "$work/files"
cp "$daycalc" "$work/bin/daycalc"
if [ "$(id -u)" = 0 ]; then
  chown -R postgres: "$work"
fi

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset PGHOST PGPORT PGUSER PGDATABASE PGSERVICE PGOPTIONS PGPASSWORD PGDATA
export LC_ALL=C.UTF-8 TZ=UTC

# ---------------------------------------------------------------- two clusters

# start_cluster NAME PORT: a cluster in $work/NAME, its socket .s.PGSQL.PORT
# in $work/sockets.
start_cluster() {
  local data=$work/$1 port=$2
  as_server_user env HOME="$HOME" "$server$bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 \
    --locale=C.UTF-8 --no-sync >"$work/initdb-$1.log" 2>&1 ||
    { cat "$work/initdb-$1.log" >&2; fail "initdb of the cluster $1 failed"; }
  cat >>"$data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$work/sockets'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
max_worker_processes = 8
max_parallel_workers = 4
logging_collector = off
EOF
  clusters+=("$data")
  as_server_user env HOME="$HOME" "$server$bindir/pg_ctl" -D "$data" -l "$work/server-$1.log" -w -t 60 start \
    >/dev/null 2>&1 || { tail -n 20 "$work/server-$1.log" >&2; fail "the cluster $1 did not start"; }
}

main_port=54321
remote_port=54322
start_cluster main $main_port
start_cluster remote $remote_port

# ---------------------------------------------------------------- pg_regress

if [ ${#tests_only[@]} -gt 0 ]; then
  names=("${tests_only[@]}")
else
  names=()
  while IFS= read -r line; do
    case $line in test:*) for name in ${line#test:}; do names+=("$name"); done ;; esac
  done <"$tests/schedule"
fi

status=0
as_server_user env HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" LC_ALL=C.UTF-8 TZ=UTC PGTZ=UTC \
  DAYCOUNT_WORK="$work/files" DAYCOUNT_DAYCALC="$work/bin/daycalc" DAYCOUNT_SOCKETS="$work/sockets" \
  DAYCOUNT_REMOTE_PORT="$remote_port" \
  "$pg_regress" --bindir="$server$bindir" --inputdir="$work/tests" --outputdir="$work/out" \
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
  failed=$((failed + 1))
fi
if [ $((passed + failed)) -ne ${#names[@]} ] && [ "$failed" = 0 ]; then
  echo "---- pg_regress reported $passed of ${#names[@]} tests"
  failed=$((${#names[@]} - passed))
fi
# A backend that ended other than by an error is a crash, whatever the tests printed.
if grep -E 'terminated by signal|was terminated|server process .* exited with exit code' \
     "$work/server-main.log" "$work/server-remote.log" >/dev/null; then
  echo "---- a backend crashed:"
  grep -E 'terminated by signal|was terminated|exited with exit code' "$work/server-main.log" "$work/server-remote.log"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
