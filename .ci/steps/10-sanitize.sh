#!/usr/bin/env bash
# The whole test suite again, built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset).  Every sanitizer report,
# including those of programs run inside tmux panes by the end-to-end
# tests, is written to build-asan/sanitizer-reports/ (see the preset's
# ASAN_OPTIONS and UBSAN_OPTIONS); any report fails this step.
set -euo pipefail
cd "$(dirname "$0")/../.."

reports=build-asan/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"

status=0
cmake --workflow --preset asan || status=$?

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
