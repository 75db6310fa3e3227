#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, ASan + UBSan) and runs each for SECONDS
# over a temporary copy of its seed corpus (fuzz/corpus/<target>/; the committed corpus never grows
# by itself), then prints one line:
#   fuzz: <t> targets, <e> executions, <c> crashes
# Exits non-zero on any crash (or a build failure). Per-target figures go to
# build/fuzz/fuzz-report.txt; each crashing input is kept in build/fuzz/findings/ and its log
# printed to stderr: fix the fault, then add the input to fuzz/corpus/<target>/ as a regression.
#
#   scripts/fuzz.sh SECONDS             build, then run every target
#   scripts/fuzz.sh SECONDS TARGET...   only these (names without "fuzz_", e.g. server_rooms)
#   scripts/fuzz.sh --seed              build, then write the seed corpus again (fuzz/corpus/)
#
# Targets run GALLOPRA_FUZZ_JOBS at a time (default 2) and the build uses as many jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh SECONDS [TARGET...] | --seed" >&2
  exit 2
}
[ $# -ge 1 ] || usage
jobs=${GALLOPRA_FUZZ_JOBS:-2}
build=build/fuzz
log="$build/fuzz-build.log"

mkdir -p "$build"
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "$jobs" --target fuzz_all; } >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "fuzz: the fuzz build failed (log: $log)" >&2
  exit 1
fi

if [ "$1" = "--seed" ]; then
  "$build/fuzz/fuzz_corpus" fuzz/corpus fuzz/data/fuzz_rsa1024_key.pem
  echo "fuzz: seed corpus written to fuzz/corpus"
  exit 0
fi

seconds=$1
shift
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(cd "$build/fuzz" && ls fuzz_* | grep -vx 'fuzz_corpus' | sed 's/^fuzz_//' | sort)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/gallopra-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$build/findings"
mkdir -p "$build/findings"

# Runs one target; writes its executions and crashes to $work/<target>.result.
run_one() {
  local target=$1 bin="$build/fuzz/fuzz_$target"
  if [ ! -x "$bin" ] || [ ! -d "fuzz/corpus/$target" ]; then
    echo "fuzz: $target has no program or no corpus (fuzz/corpus/$target)" >"$work/$target.log"
    echo "0 1" >"$work/$target.result"
    return
  fi
  cp -r "fuzz/corpus/$target" "$work/corpus-$target"
  mkdir -p "$work/artifacts-$target"
  local status=0
  # -timeout: one input may take this long (the server harness gives up on a handler after 20 s).
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts-$target/" "$work/corpus-$target" >"$work/$target.log" 2>&1 || status=$?
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$work/$target.log" | tail -n 1)
  if [ -z "$executions" ]; then
    # A crash ends the run before the final figures: the last progress line has the count.
    executions=$(sed -n 's/^#\([0-9][0-9]*\)[[:space:]].*/\1/p' "$work/$target.log" | tail -n 1)
  fi
  local crashes
  crashes=$(find "$work/artifacts-$target" -type f | wc -l)
  if [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ]; then crashes=1; fi
  echo "${executions:-0} $crashes" >"$work/$target.result"
}

running=0
for target in "${targets[@]}"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

total_exec=0
total_crashes=0
report="$build/fuzz-report.txt"
: >"$report"
for target in "${targets[@]}"; do
  read -r executions crashes <"$work/$target.result"
  total_exec=$((total_exec + executions))
  total_crashes=$((total_crashes + crashes))
  printf '%-22s %12s executions %3s crashes (%s s)\n' "$target" "$executions" "$crashes" "$seconds" >>"$report"
  if [ "$crashes" -gt 0 ]; then
    cp -r "$work/artifacts-$target" "$build/findings/$target" 2>/dev/null || true
    cp "$work/$target.log" "$build/findings/$target.log"
    {
      echo "== $target: $crashes crash(es); inputs in $build/findings/$target"
      grep -v -E '^#[0-9]+|^INFO:|^\s*$' "$work/$target.log" | tail -n 60 | cut -c1-300
    } >&2
  fi
done
echo "fuzz: ${#targets[@]} targets, $total_exec executions, $total_crashes crashes"
[ "$total_crashes" -eq 0 ]
