#!/usr/bin/env bash
# The Debian packages: daycount (the programs), libdaycount2 (the shared
# library), libdaycount-dev (the headers and the rest of the library),
# python3-daycount (the module) and postgresql-15-daycount (the PostgreSQL
# extension, for the server's major version).  Build them, check their
# control data and contents, run the programs and render the manual pages
# straight from the unpacked package, check each with lintian (any error
# fails, and so does a warning about a library package; other warnings are
# printed), then install all five with dpkg, use the
# programs from PATH, build and run the C++ example against the installed
# library, run the Python example on the installed module and count in SQL
# in a throw-away cluster of the installed server, and remove
# them again, leaving nothing of them behind.  Silent on success apart from
# one line; on failure it says what failed, shows the end of the log and
# exits non-zero.
#
# Run from anywhere; the install half needs root (it is skipped otherwise).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-package
work=$(mktemp -d)
log=$work/log
: >"$log"
installed_here=0

packages=(daycount libdaycount2 libdaycount-dev python3-daycount)
pg_cluster=""

cleanup() {
  if [ -n "$pg_cluster" ]; then
    env -C / runuser -u postgres -- "$pg_bindir/pg_ctl" -D "$pg_cluster" -m immediate stop >/dev/null 2>&1 || true
  fi
  if [ "$installed_here" = 1 ]; then
    dpkg --purge "${packages[@]}" >>"$log" 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "50-package: FAIL: $*" >&2
  if [ -s "$log" ]; then
    echo "---- last lines of the log:" >&2
    tail -n 30 "$log" >&2
  fi
  exit 1
}

# Run a command with its output in the log; fail with a message if it fails.
quietly() {
  local what=$1
  shift
  echo "+ $*" >>"$log"
  "$@" >>"$log" 2>&1 || fail "$what"
}

# Run a program as a background job would: no terminal at all, so that an
# interactive program neither takes over the terminal this script runs in
# nor clears it.
without_terminal() {
  setsid -w "$@" </dev/null
}

# ---------------------------------------------------------------- build

# Configured for the prefix /usr, where the packages install: the
# library's folder is lib/<multiarch>, the module's lib/python3/dist-packages.
# (The npm package and the page are in no Debian package.)
quietly "configure" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DDAYCOUNT_BUILD_TESTS=OFF -DDAYCOUNT_BUILD_BENCH=OFF -DDAYCOUNT_BUILD_WASM=OFF
quietly "build" cmake --build "$build" -j"$(nproc)"
rm -f "$build"/*.deb
quietly "cpack" cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"

# deb_of NAME: the one NAME_*.deb cpack made.
deb_of() {
  local found=("$build/$1"_*.deb)
  [ ${#found[@]} = 1 ] && [ -f "${found[0]}" ] || fail "cpack made no single $1_*.deb in $build"
  echo "${found[0]}"
}
deb=$(deb_of daycount)
lib_deb=$(deb_of libdaycount2)
dev_deb=$(deb_of libdaycount-dev)
python_deb=$(deb_of python3-daycount)
pg_debs=("$build"/postgresql-*-daycount_*.deb)
[ ${#pg_debs[@]} = 1 ] && [ -f "${pg_debs[0]}" ] ||
  fail "cpack made no single postgresql-*-daycount_*.deb in $build (are PostgreSQL's server headers installed?)"
pg_deb=${pg_debs[0]}
pg_package=$(dpkg-deb -f "$pg_deb" Package)
[[ $pg_package =~ ^postgresql-([0-9]+)-daycount$ ]] || fail "the extension's package is named '$pg_package'"
pg_major=${BASH_REMATCH[1]}
packages+=("$pg_package")

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no CPACK_PACKAGE_VERSION in $build/CPackConfig.cmake"

# ---------------------------------------------------------------- control data

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = daycount ] || fail "Package is '$(field Package)', not daycount"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version (a native package)"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)', not utils"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<\>]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\>$ ]] || fail "Maintainer '$maintainer' is not: name <address>"
[[ $maintainer != *example.org* ]] || fail "Maintainer '$maintainer' is a placeholder"
# A home page is named only when DAYCOUNT_HOMEPAGE is set, and it is not here.
[ -z "$(field Homepage)" ] || fail "Homepage '$(field Homepage)' without DAYCOUNT_HOMEPAGE"
depends=$(field Depends)
# Found by dpkg-shlibdeps in the programs, so it names libc6 with a version.
[[ $depends == *"libc6 (>="* ]] || fail "Depends '$depends' was not computed from the programs"
# The completion works without bash-completion, and better with it.
[ "$(field Recommends)" = bash-completion ] || fail "Recommends is '$(field Recommends)', not bash-completion"
description=$(field Description)
[ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "Description has no long part"

# ---------------------------------------------------------------- contents

expected_files="./usr/bin/daycalc
./usr/bin/daycount
./usr/bin/daycount_plain
./usr/bin/hlist
./usr/share/bash-completion/completions/daycalc
./usr/share/daycount/calendars/ca.toml
./usr/share/daycount/calendars/fed.toml
./usr/share/daycount/calendars/none.toml
./usr/share/daycount/calendars/nyse.toml
./usr/share/daycount/calendars/target.toml
./usr/share/daycount/calendars/uk.toml
./usr/share/daycount/calendars/us.toml
./usr/share/doc/daycount/changelog.gz
./usr/share/doc/daycount/copyright
./usr/share/man/man1/daycalc.1.gz
./usr/share/man/man1/daycount.1.gz
./usr/share/man/man1/daycount_plain.1.gz
./usr/share/man/man1/hlist.1.gz
./usr/share/man/man5/daycalc-calendar.5.gz"
actual_files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort)
[ "$actual_files" = "$expected_files" ] || {
  echo "expected:" >>"$log"; echo "$expected_files" >>"$log"
  echo "found:" >>"$log"; echo "$actual_files" >>"$log"
  fail "the package does not hold exactly the four programs, the calendar files, five pages, the completion, copyright and changelog"
}

# The library's and the module's packages: their control data and files.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for pair in "libdaycount-dev:$dev_deb:libdevel" "python3-daycount:$python_deb:python"; do
  IFS=: read -r name file section <<<"$pair"
  [ "$(dpkg-deb -f "$file" Package)" = "$name" ] || fail "$file: Package is '$(dpkg-deb -f "$file" Package)'"
  [ "$(dpkg-deb -f "$file" Version)" = "$version" ] || fail "$name: Version is not $version"
  [ "$(dpkg-deb -f "$file" Section)" = "$section" ] || fail "$name: Section is not $section"
  [[ $(dpkg-deb -f "$file" Depends) == *"daycount (= $version)"* ]] ||
    fail "$name: Depends '$(dpkg-deb -f "$file" Depends)' does not name daycount (= $version), whose calendars it reads"
done
[[ $(dpkg-deb -f "$python_deb" Depends) == *python3-numpy* ]] || fail "python3-daycount does not depend on python3-numpy"
[[ $(dpkg-deb -f "$dev_deb" Depends) == *"libdaycount2 (= $version)"* ]] ||
  fail "libdaycount-dev: Depends '$(dpkg-deb -f "$dev_deb" Depends)' does not name libdaycount2 (= $version)"

# The shared library's package, named after its SONAME: its control data,
# its shlibs entry (what a program linked with it comes to depend on) and
# the ldconfig trigger.
[ "$(dpkg-deb -f "$lib_deb" Package)" = libdaycount2 ] || fail "$lib_deb: Package is '$(dpkg-deb -f "$lib_deb" Package)'"
[ "$(dpkg-deb -f "$lib_deb" Version)" = "$version" ] || fail "libdaycount2: Version is not $version"
[ "$(dpkg-deb -f "$lib_deb" Section)" = libs ] || fail "libdaycount2: Section is '$(dpkg-deb -f "$lib_deb" Section)', not libs"
[[ $(dpkg-deb -f "$lib_deb" Depends) == *"libc6 (>="* ]] ||
  fail "libdaycount2: Depends '$(dpkg-deb -f "$lib_deb" Depends)' was not computed from the library"
[ "$(dpkg-deb -I "$lib_deb" shlibs)" = "libdaycount 2 libdaycount2 (>= $version)" ] ||
  fail "libdaycount2: its shlibs entry is '$(dpkg-deb -I "$lib_deb" shlibs 2>&1)'"
[ "$(dpkg-deb -I "$lib_deb" triggers)" = "activate-noawait ldconfig" ] ||
  fail "libdaycount2: its triggers are '$(dpkg-deb -I "$lib_deb" triggers 2>&1)'"

# The extension: for its server, with the C++ run-time found by
# dpkg-shlibdeps; its calendars are compiled in, so it needs no daycount.
[ "$(dpkg-deb -f "$pg_deb" Version)" = "$version" ] || fail "$pg_package: Version is not $version"
[ "$(dpkg-deb -f "$pg_deb" Section)" = database ] || fail "$pg_package: Section is not database"
pg_depends=$(dpkg-deb -f "$pg_deb" Depends)
[[ $pg_depends == *"postgresql-$pg_major"* ]] || fail "$pg_package: Depends '$pg_depends' does not name postgresql-$pg_major"
[[ $pg_depends == *"libstdc++6 (>="* ]] || fail "$pg_package: Depends '$pg_depends' was not computed from the shared object"
[[ $pg_depends != *daycount* ]] || fail "$pg_package: Depends '$pg_depends' names daycount, whose files it does not read"
# The public headers: every one of include/daycount/, and version.h made
# from its .in.
expected_headers=$(
  for f in include/daycount/*.h include/daycount/*.h.in; do
    [ -e "$f" ] && echo "./usr/include/daycount/$(basename "${f%.in}")"
  done | sort
)
expected_dev="$expected_headers
./usr/lib/$multiarch/cmake/daycount/daycount-config-version.cmake
./usr/lib/$multiarch/cmake/daycount/daycount-config.cmake
./usr/lib/$multiarch/cmake/daycount/daycount-shared-targets-release.cmake
./usr/lib/$multiarch/cmake/daycount/daycount-shared-targets.cmake
./usr/lib/$multiarch/cmake/daycount/daycount-static-targets-release.cmake
./usr/lib/$multiarch/cmake/daycount/daycount-static-targets.cmake
./usr/lib/$multiarch/libdaycount.a
./usr/lib/$multiarch/libdaycount.so
./usr/lib/$multiarch/pkgconfig/daycount.pc
./usr/share/doc/libdaycount-dev/changelog.gz
./usr/share/doc/libdaycount-dev/copyright"
python_so=$(/usr/bin/python3 -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
# The module: its Python files, and the compiled part.
expected_python=$(
  for f in python/daycount/*.py; do echo "./usr/lib/python3/dist-packages/daycount/$(basename "$f")"; done
  printf '%s\n' "./usr/lib/python3/dist-packages/daycount/_daycount$python_so" \
    "./usr/share/doc/python3-daycount/changelog.gz" "./usr/share/doc/python3-daycount/copyright"
)
expected_python=$(sort <<<"$expected_python")
expected_lib="./usr/lib/$multiarch/libdaycount.so.2
./usr/lib/$multiarch/libdaycount.so.2.0.0
./usr/share/doc/libdaycount2/changelog.gz
./usr/share/doc/libdaycount2/copyright"
expected_pg=$(
  for f in postgres/sql/daycount--*.sql; do echo "./usr/share/postgresql/$pg_major/extension/$(basename "$f")"; done
  printf '%s\n' "./usr/lib/postgresql/$pg_major/lib/daycount.so" "./usr/share/doc/$pg_package/changelog.gz" \
    "./usr/share/doc/$pg_package/copyright" "./usr/share/postgresql/$pg_major/extension/daycount.control"
)
expected_pg=$(sort <<<"$expected_pg")
for pair in "$lib_deb:expected_lib" "$dev_deb:expected_dev" "$python_deb:expected_python" "$pg_deb:expected_pg"; do
  IFS=: read -r file expected_name <<<"$pair"
  expected=${!expected_name}
  actual=$(dpkg-deb --fsys-tarfile "$file" | tar -t | grep -v '/$' | sort)
  [ "$actual" = "$expected" ] || {
    echo "expected:" >>"$log"; echo "$expected" >>"$log"
    echo "found:" >>"$log"; echo "$actual" >>"$log"
    fail "$(basename "$file") does not hold exactly the files it should"
  }
done

root=$work/root
quietly "unpack" dpkg-deb -x "$deb" "$root"
# The package's name is the library's SONAME, as Debian's policy has it.
quietly "unpack libdaycount2" dpkg-deb -x "$lib_deb" "$work/lib-root"
soname=$(objdump -p "$work/lib-root/usr/lib/$multiarch/libdaycount.so.2.0.0" | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libdaycount.so.2 ] || fail "the shared library's SONAME is '$soname', not libdaycount.so.2 (the package's name)"
[ "$(readlink "$work/lib-root/usr/lib/$multiarch/libdaycount.so.2")" = libdaycount.so.2.0.0 ] ||
  fail "libdaycount.so.2 is not a link to libdaycount.so.2.0.0"
[ "$(readlink "$root/usr/share/man/man1/daycount_plain.1.gz")" = daycount.1.gz ] ||
  fail "daycount_plain.1.gz is not a link to daycount.1.gz"

# ---------------------------------------------------------------- the documents

doc=$root/usr/share/doc/daycount
head -n 1 "$doc/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format: $(head -n 1 "$doc/copyright")"
# gzip -9 -n: no name and no time stamp (flags and time 0), maximum compression (2), Unix (3).
[ "$(head -c 10 "$doc/changelog.gz" | od -An -tx1 | tr -d ' \n')" = 1f8b0800000000000203 ] ||
  fail "changelog.gz was not compressed with gzip -9 -n"
changelog_head=$(zcat "$doc/changelog.gz" | head -n 1)
[ "$changelog_head" = "daycount ($version) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry is '$changelog_head', not daycount ($version)"
zcat "$doc/changelog.gz" | grep -q "^ -- $maintainer  " || fail "the changelog's entry is not signed by $maintainer"

# lintian: any error fails the step; its warnings are printed.
lintian_out=$work/lintian
lintian --fail-on none "$deb" "$lib_deb" "$dev_deb" "$python_deb" "$pg_deb" >"$lintian_out" 2>&1 ||
  fail "lintian did not run: $(tail -n 3 "$lintian_out")"
cat "$lintian_out" >>"$log"
if grep -q '^E: ' "$lintian_out"; then
  grep '^E: ' "$lintian_out" >&2
  fail "lintian reports errors"
fi
lintian_warnings=$(grep '^W: ' "$lintian_out" || true)
# The shared library has a package of its own, named after its SONAME,
# which runs ldconfig by trigger: Debian's policy on shared libraries holds,
# and lintian has no warning for either library package.
library_warnings=$(grep -E '^W: (libdaycount2|libdaycount-dev): ' "$lintian_out" || true)
[ -z "$library_warnings" ] || fail "lintian warns about the library's packages: $library_warnings"

# ---------------------------------------------------------------- the report

golden=tests/lister/golden/1990.txt
[ -f "$golden" ] || golden=$(find tests/lister/golden -type f -name '*1990*' 2>/dev/null | head -n 1)
[ -n "$golden" ] && [ -f "$golden" ] || fail "no golden report for 1990 under tests/lister/golden/"

# The report of `hlist 1990` in file $1 equals the golden one, byte for byte,
# except for the elapsed time on the last line, which has no line end.
check_report() {
  local report=$1 where=$2
  cmp -s <(head -n -1 "$report") <(head -n -1 "$golden") ||
    fail "$where: hlist 1990 differs from $golden: $(cmp <(head -n -1 "$report") <(head -n -1 "$golden") 2>&1 | head -n 1)"
  tail -n 1 "$report" | grep -Eqx ' Operation required [0-9]+\.000000 seconds' ||
    fail "$where: the last line of hlist 1990 is '$(tail -n 1 "$report" | od -c | head -n 2)'"
  [ "$(tail -c 1 "$report" | od -An -c | tr -d ' ')" = s ] ||
    fail "$where: the report of hlist 1990 does not end right after 'seconds'"
}

without_terminal "$root/usr/bin/hlist" 1990 >"$work/unpacked.txt" 2>>"$log" ||
  fail "the unpacked hlist 1990 exited with status $?"
check_report "$work/unpacked.txt" "unpacked"

# daycalc from the unpacked package: an answer, and its completion loads.
[ "$("$root/usr/bin/daycalc" add 2026-01-05 10 2>>"$log")" = 2026-01-20 ] ||
  fail "the unpacked daycalc add 2026-01-05 10 does not give 2026-01-20"
[ "$("$root/usr/bin/daycalc" --version 2>>"$log")" = "daycalc $version" ] ||
  fail "the unpacked daycalc --version does not say daycalc $version"
# The completion without bash-completion, as bash splits a line:
# `daycalc add --la<Tab>` gives --land, `daycalc holidays --format=j<Tab>`
# gives json (bash puts it after the `=`).
completed=$(bash -c '
  source "$1"
  COMP_WORDS=(daycalc add --la); COMP_CWORD=2
  _daycalc
  echo "${COMPREPLY[*]}"
  COMP_WORDS=(daycalc holidays --format = j); COMP_CWORD=4
  _daycalc
  echo "${COMPREPLY[*]}"
  complete -p daycalc' _ "$root/usr/share/bash-completion/completions/daycalc" 2>>"$log") ||
  fail "the completion for daycalc does not load"
[ "$completed" = "--land
json
complete -F _daycalc daycalc" ] || fail "the completion for daycalc completes --la and --format=j to '$completed'"

# ---------------------------------------------------------------- the manual pages

for page in "$root"/usr/share/man/man1/*.1.gz "$root"/usr/share/man/man5/*.5.gz; do
  name=$(basename "$page")
  zcat "$page" | grep -q "^\.TH .* \"daycount $version\"" ||
    fail "$name: its .TH line does not name daycount $version"
  for locale in C.UTF-8 C; do
    if ! LC_ALL=$locale MANWIDTH=80 man --warnings=w -l "$page" >"$work/page.txt" 2>"$work/warnings"; then
      cat "$work/warnings" >>"$log"
      fail "$name: man -l failed (LC_ALL=$locale)"
    fi
    if [ -s "$work/warnings" ]; then
      cat "$work/warnings" >>"$log"
      fail "$name: man -l warns (LC_ALL=$locale)"
    fi
    [ -s "$work/page.txt" ] || fail "$name: man -l rendered nothing"
  done
  if ! zcat "$page" | groff -man -ww -z 2>"$work/warnings" || [ -s "$work/warnings" ]; then
    cat "$work/warnings" >>"$log"
    fail "$name: groff -man -ww -z warns"
  fi
done

# ---------------------------------------------------------------- install and remove

if [ "$(id -u)" != 0 ]; then
  echo "50-package: $(basename "$deb"), $(basename "$lib_deb"), $(basename "$dev_deb"), $(basename "$python_deb"), $(basename "$pg_deb") checked unpacked;" \
    "install check skipped (needs root)"
  [ -z "$lintian_warnings" ] || { echo "50-package: lintian warnings:"; echo "$lintian_warnings"; }
  exit 0
fi

for name in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed'; then
    fail "a $name package is installed already; remove it first (dpkg --purge $name)"
  fi
done

# Directories that exist before the install may stay after the removal.
existed_before() { grep -qxF "$1" "$work/dirs-before"; }
: >"$work/dirs-before"
for file in "$deb" "$lib_deb" "$dev_deb" "$python_deb" "$pg_deb"; do
  for d in $(dpkg-deb --fsys-tarfile "$file" | tar -t | grep '/$' | sed 's|^\.||; s|/$||'); do
    [ -d "$d" ] && echo "$d" >>"$work/dirs-before"
  done
done

installed_here=1
quietly "dpkg -i" env DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" "$lib_deb" "$dev_deb" "$python_deb" "$pg_deb"

for name in hlist daycount daycount_plain daycalc; do
  # man -w may answer with the page that a link names.
  found=$(man -w "$name" 2>>"$log") || fail "man -w $name finds no page"
  [ "$(realpath "$found")" = "$(realpath "/usr/share/man/man1/$name.1.gz")" ] ||
    fail "man -w $name finds $found, not /usr/share/man/man1/$name.1.gz"
  [ "$(command -v "$name")" = "/usr/bin/$name" ] ||
    fail "$name from PATH is '$(command -v "$name" || true)', not /usr/bin/$name"
done

found=$(man -w 5 daycalc-calendar 2>>"$log") || fail "man -w 5 daycalc-calendar finds no page"
[ "$(realpath "$found")" = /usr/share/man/man5/daycalc-calendar.5.gz ] ||
  fail "man -w 5 daycalc-calendar finds $found, not /usr/share/man/man5/daycalc-calendar.5.gz"

without_terminal hlist 1990 >"$work/installed.txt" 2>>"$log" ||
  fail "the installed hlist 1990 exited with status $?"
check_report "$work/installed.txt" "installed"

# Without a terminal the calculators refuse to start, with a message on
# standard error: enough to show they load and run.
for name in daycount daycount_plain; do
  status=0
  without_terminal "$name" >"$work/calc.out" 2>"$work/calc.err" || status=$?
  [ "$status" != 0 ] || fail "the installed $name started without a terminal"
  [ -s "$work/calc.err" ] || fail "the installed $name refused without a message on standard error"
done

[ "$(daycalc between 2026-01-05 2026-01-20 2>>"$log")" = 10 ] ||
  fail "the installed daycalc between 2026-01-05 2026-01-20 does not give 10"

# The library from the system's folders: the C++ example built against it
# with find_package (static and shared) and with pkg-config, as ctest builds
# it against a staging prefix (tests/library/consumer.cmake), with nothing
# but the system's search paths.
for row in find_package-shared find_package-static pkg-config-shared pkg-config-static symbols; do
  calendar=us
  [[ $row == *static ]] && calendar=/usr/share/daycount/calendars/us.toml
  quietly "the C++ example against the installed library ($row)" \
    cmake -DROW="$row" -DPREFIX=/usr -DEXAMPLE="$PWD/examples/cpp" -DWORK="$work/consumer-$row" -DCXX=c++ \
    -DCALENDAR="$calendar" -DVERSION="$version" -P tests/library/consumer.cmake
done

# The module from Debian's python3's own path, from outside the source tree:
# the example's due dates on a pandas frame and on a dask cluster agree.
module=$(env -C "$work" -u PYTHONPATH /usr/bin/python3 -c 'import daycount; print(daycount.__file__)' 2>>"$log") ||
  fail "the installed module does not import"
[ "$module" = /usr/lib/python3/dist-packages/daycount/__init__.py ] ||
  fail "python3 imports daycount from $module, not the installed package"
quietly "the Python example on the installed module" env -C "$work" -u PYTHONPATH /usr/bin/python3 \
  "$PWD/examples/python/due_dates.py" --rows 2000 --partitions 4 --workers 2 --threads 1

# The extension in a throw-away cluster of the installed server, run as the
# user postgres (initdb refuses root), its socket in a folder of its own:
# a count, the shipped calendars, and the update from the oldest version.
pg_bindir=/usr/lib/postgresql/$pg_major/bin
[ -x "$pg_bindir/initdb" ] || fail "no $pg_bindir/initdb: the extension's package installed without its server"
pg_home=$work/pg
mkdir -p "$pg_home"
chown postgres: "$pg_home"
chmod 755 "$work"
pg_cluster=$pg_home/data
quietly "initdb" env -C "$pg_home" runuser -u postgres -- "$pg_bindir/initdb" -D "$pg_cluster" -U postgres -A trust --no-sync
quietly "the cluster's start" env -C "$pg_home" runuser -u postgres -- "$pg_bindir/pg_ctl" -D "$pg_cluster" -l "$pg_home/log" -w \
  -o "-c listen_addresses='' -c unix_socket_directories=$pg_home -p 54399" start
pg_answer=$(env -C "$pg_home" runuser -u postgres -- "$pg_bindir/psql" -X -q -At -h "$pg_home" -p 54399 -d postgres \
  -v ON_ERROR_STOP=1 -c "CREATE EXTENSION daycount" \
  -c "SELECT add_working_days('2027-12-23', 1), (SELECT count(*) FROM calendars())" \
  -c "DROP EXTENSION daycount" -c "CREATE EXTENSION daycount VERSION '0.9.0'" -c "ALTER EXTENSION daycount UPDATE" \
  -c "SELECT extversion FROM pg_extension WHERE extname = 'daycount'" 2>>"$log") ||
  fail "the installed extension does not count in SQL"
# The extension's version (postgres/CMakeLists.txt): the project's, or a later one.
pg_version=$(sed -n "s/^default_version = '\(.*\)'$/\1/p" "$build/postgres/daycount.control")
[ -n "$pg_version" ] || fail "$build/postgres/daycount.control names no default_version"
[ "$pg_answer" = "$(printf '2027-12-27|7\n%s' "$pg_version")" ] ||
  fail "the installed extension answers '$pg_answer', not 2027-12-27|7 and version $pg_version after the update"
quietly "the cluster's stop" env -C "$pg_home" runuser -u postgres -- "$pg_bindir/pg_ctl" -D "$pg_cluster" -m fast stop
pg_cluster=""
rm -rf "$pg_home"

: >"$work/paths"
for name in "${packages[@]}"; do
  dpkg -L "$name" >>"$work/paths" 2>>"$log" || fail "dpkg -L $name"
done
quietly "dpkg --purge" dpkg --purge "${packages[@]}"
installed_here=0

for name in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'installed'; then
    fail "$name is still known to dpkg after the purge"
  fi
done
while IFS= read -r path; do
  [ -n "$path" ] && [ "$path" != /. ] || continue
  if [ -e "$path" ] || [ -L "$path" ]; then
    [ -d "$path" ] && existed_before "$path" && continue
    fail "$path is still there after dpkg --purge"
  fi
done <"$work/paths"
! man -w hlist >/dev/null 2>&1 || fail "man -w hlist still finds a page after the purge"

echo "50-package: $(basename "$deb"), $(basename "$lib_deb"), $(basename "$dev_deb"), $(basename "$python_deb"), $(basename "$pg_deb")" \
  "built, unpacked, installed, used and removed: ok"
if [ -n "$lintian_warnings" ]; then
  echo "50-package: lintian warnings:"
  echo "$lintian_warnings"
fi
