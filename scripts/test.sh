#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer configuration, checks the format and
# runs clang-tidy on the files the change touches (scripts/check.sh), runs every test of both
# builds with CTest, the store's tests against a throwaway PostgreSQL cluster too
# (scripts/postgres_cluster.sh: started before the tests, removed on exit), then a short pass of
# every fuzz target (scripts/fuzz.sh 3, its own clang build). In CI (CI=true) compiler warnings
# are errors. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi
# Line tables only (-g1): a third faster to compile than full debug information, and a failing
# test's stack trace still names files and lines.
declare -A debug_flags=(
  [dev]="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
  [asan]="-DCMAKE_CXX_FLAGS_DEBUG=-g1"
)
for preset in dev asan; do
  echo "== configure and build: $preset"
  cmake --preset "$preset" -DGALLOPRA_WERROR="$werror" "${debug_flags[$preset]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
source scripts/postgres_cluster.sh
trap postgres_cluster_stop EXIT
status=0
echo "== format and static checks"
scripts/check.sh || status=1
echo "== PostgreSQL for the store tests"
postgres_cluster_start || status=1
for preset in dev asan; do
  echo "== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
echo "== fuzz: a short pass of every target"
GALLOPRA_FUZZ_JOBS="$jobs" scripts/fuzz.sh 3 || status=1
exit $status
