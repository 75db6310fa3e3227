#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration, checks the format and
# runs clang-tidy on the files the change touches (scripts/check.sh), runs every test of both
# builds with CTest, then a short pass of every fuzz target (scripts/fuzz.sh 3, its own clang
# build). In CI (CI=true) compiler warnings are errors. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
for preset in dev asan; do
  echo "== configure and build: $preset"
  cmake --preset "$preset" -DGALLOPRA_WERROR="$werror" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
status=0
echo "== format and static checks"
scripts/check.sh || status=1
for preset in dev asan; do
  echo "== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
echo "== fuzz: a short pass of every target"
GALLOPRA_FUZZ_JOBS="$jobs" scripts/fuzz.sh 3 || status=1
exit $status
