#!/usr/bin/env bash
# Build the libFuzzer targets (fuzz preset: clang with ASan and UBSan) and
# run each one for a bounded time (FUZZ_SECONDS, 60 by default), all at
# once, from a copy of its seed corpus in fuzz/corpus/<target>/.  Any crash,
# leak, timeout or failed check fails the step; the inputs that caused them
# are kept in build-fuzz/artifacts/ and printed in base64.
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"

seconds="${FUZZ_SECONDS:-60}"
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
artifacts="$root/build-fuzz/artifacts"
rm -rf "$artifacts"
mkdir -p "$artifacts"

targets=()
for corpus in fuzz/corpus/*/; do
  targets+=("$(basename "$corpus")")
done

for target in "${targets[@]}"; do
  mkdir -p "$work/$target/corpus" "$artifacts/$target"
  cp -R "fuzz/corpus/$target/." "$work/$target/corpus/"
  (
    cd "$work/$target"
    rc=0
    "$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target/" corpus > log 2>&1 || rc=$?
    echo "$rc" > rc
  ) &
done
wait

status=0
for target in "${targets[@]}"; do
  log="$work/$target/log"
  rc="$(cat "$work/$target/rc")"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  took="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")"
  corpus="$(ls "$work/$target/corpus" | wc -l)"
  printf '%-14s exit %s  %s runs in %s s (%s/s), corpus %s\n' "$target" "$rc" "${runs:-?}" "${took:-?}" \
    "${speed:-?}" "$corpus"
  shopt -s nullglob
  found=("$artifacts/$target"/*)
  if [ "$rc" != 0 ] || [ ${#found[@]} -gt 0 ]; then
    status=1
    echo "---- $target failed; end of its log:"
    grep -v '# Uses:' "$log" | tail -40
    for artifact in "${found[@]}"; do
      echo "---- $artifact (base64):"
      base64 -w 0 "$artifact"
      echo
    done
  fi
done
exit $status
