#!/usr/bin/env bash
# The whole test suite again, built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset), every failure fatal
# (halt_on_error, -fno-sanitize-recover=all), leaks included.  AddressSanitizer
# and LeakSanitizer reports, including those of programs run inside tmux panes
# by the end-to-end tests, are written to build-asan/sanitizer-reports/ (the
# preset's ASAN_OPTIONS); any report there fails this step, even when the
# test that ran the program passed.  UndefinedBehaviorSanitizer reports go to
# standard error (GCC's runtime has no log file for them) and end the
# program, which fails its test.
set -euo pipefail
cd "$(dirname "$0")/../.."

reports=build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"

status=0
# As many tests at once as there are cores: the sanitized reference
# comparisons take minutes each, and on a machine of two cores eight at
# once would bring the longest near its timeout.
jobs="$(nproc 2> /dev/null || echo 2)"
cmake --preset asan > /dev/null && cmake --build --preset asan && ctest --preset asan -j "$jobs" || status=$?

shopt -s nullglob
found=("$reports"/*)
if [ ${#found[@]} -gt 0 ]; then
  echo "sanitizer reports (${#found[@]}):"
  for report in "${found[@]}"; do
    echo "== $report"
    cat "$report"
  done
  status=1
fi
exit $status
