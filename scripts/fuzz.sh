#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and runs them from their
# seeds and kept regressions, a few at a time. Prints the executions and coverage of each target;
# exits 1 when any target found a crash, leak, hang or oversized allocation (the input lands in
# build/fuzz/findings/<target>/; keep it small under fuzz/regressions/<target>/ once mended).
#   scripts/fuzz.sh [target...] [--seconds N] [--jobs N]     (default: every target, 60 s, 3 jobs)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
jobs=3
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -*) echo "fuzz.sh: unknown option '$1'" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*.cpp; do
    name=$(basename "$f" .cpp)
    case "$name" in ReplayMain | FuzzSupport) ;; *) targets+=("$name") ;; esac
  done
fi

"$root/scripts/setup.sh"
build="$root/build/fuzz"
"$root/scripts/build.sh" fuzz -j"${MM_FUZZ_BUILD_JOBS:-3}" fuzz_seed_writer "${targets[@]/#/fuzz_}"
"$root/scripts/fuzz_seeds.sh" "$build/seeds" "$build" >/dev/null

logs="$build/logs"
mkdir -p "$logs"
run() {
  local t=$1
  local corpus="$build/corpus/$t" findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings" "$build/seeds/$t"
  local extra=()
  [ -d "$root/fuzz/regressions/$t" ] && extra+=("$root/fuzz/regressions/$t")
  # An allocation above 1 GB counts as a finding; one input may take 10 s.
  local rc=0
  (cd "$findings" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$findings/" \
    "$corpus" "$build/seeds/$t" "${extra[@]}") >"$logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$t.rc"
}

status=0
for t in "${targets[@]}"; do
  rm -f "$logs/$t.rc"
  run "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done
wait
printf '%-16s %12s %8s %8s  %s\n' target executions coverage features result
for t in "${targets[@]}"; do
  result=ok
  if [ "$(cat "$logs/$t.rc" 2>/dev/null)" != 0 ]; then
    result="FINDING (see $logs/$t.log)"
    status=1
  fi
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]*' "$logs/$t.log" | tail -1 | grep -o '[0-9]*$' || echo '?')
  ft=$(grep -o 'ft: [0-9]*' "$logs/$t.log" | tail -1 | grep -o '[0-9]*$' || echo '?')
  printf '%-16s %12s %8s %8s  %s\n' "$t" "$execs" "$cov" "$ft" "$result"
done
exit $status
