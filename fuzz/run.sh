#!/usr/bin/env bash
# Runs each fuzz target for FUZZ_SECONDS, FUZZ_JOBS targets at a time.
# The corpus in the repository seeds a working copy under the build folder,
# where the fuzzer adds what it finds; crashes, leaks, timeouts and
# sanitizer reports land in BUILD/artifacts/TARGET/.
# Usage: fuzz/run.sh BUILD_DIR [TARGET...]   (targets: fen protocol journal)
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fen protocol journal)
seconds=${FUZZ_SECONDS:-180}
jobs=${FUZZ_JOBS:-2}

run_one() {
  local t=$1 work=$build/corpus/$1 art=$build/artifacts/$1
  mkdir -p "$work" "$art"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="${FUZZ_MAX_LEN:-4096}" -print_final_stats=1 -artifact_prefix="$art/" \
    "$work" >"$build/fuzz_$t.log" 2>&1
  local rc=$?
  local execs
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$')
  echo "fuzz_$t: ${execs:-?} executions in ${seconds} s, exit $rc, log $build/fuzz_$t.log"
  return $rc
}

status=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
if [ $status -ne 0 ]; then
  echo "findings: see $build/artifacts/*/ (reproduce: $build/fuzz/fuzz_TARGET FILE)"
fi
exit $status
