#!/usr/bin/env bash
# scripts/crash_loop.sh ROUNDS: crash safety of the server's store and of the client's settings.
#
# Each round runs the crash driver against gallopra-server (sign-ups, entry fees, horse purchases,
# friend requests and accepts, ranks), kills the server with SIGKILL after a random delay, checks
# a copy of the database as the kill left it (PRAGMA integrity_check, foreign_key_check), restarts
# the server on the same data (every fifth round it is killed once more while starting) and has
# the driver sign in to every account it was ever answered for and compare what it reads
# with its journal of acknowledged writes. Then the client's settings are saved by a child process
# killed ROUNDS x 10 times at random moments, and read back after each kill.
#
# Ends with one line: crash_loop: <n> rounds, <w> acknowledged writes, <l> lost, integrity ok; ...
# and exits non-zero on any loss, damage or failure. Binaries: GALLOPRA_SERVER_BINARY and
# GALLOPRA_CRASH_DRIVER, else those of GALLOPRA_BUILD_DIR (default build/dev). KEEP=1 keeps the
# work folder.
set -euo pipefail

rounds=${1:-}
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/crash_loop.sh ROUNDS" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GALLOPRA_BUILD_DIR:-$root/build/dev}
server=${GALLOPRA_SERVER_BINARY:-$build/app/gallopra-server}
driver=${GALLOPRA_CRASH_DRIVER:-$build/tests/crash/crash_driver}
for program in "$server" "$driver"; do
  [ -x "$program" ] || { echo "crash_loop: $program is not built" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/crash_loop.XXXXXX")
data=$work/data
journal=$work/journal
mkdir -m 700 "$data"
# The shared test key: generating a server key takes seconds.
install -m 600 "$root/tests/data/test_rsa4096_key.pem" "$data/server_key.pem"
server_pid=""
driver_pid=""
port=""

cleanup() {
  for pid in "$driver_pid" "$server_pid"; do
    if [ -n "$pid" ]; then
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  if [ "${KEEP:-}" = 1 ]; then echo "crash_loop: work folder kept: $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "crash_loop: $*" >&2
  exit 1
}

# Starts the server on a free port and waits for its "listening" line; sets server_pid and port.
start_server() {
  local log=$data/log/gallopra-server.log before=0
  [ -f "$log" ] && before=$(stat -c %s "$log")
  # The driver reports a race's result right after its start, which the server's race checks
  # refuse as faster than any horse: they are off here.
  "$server" --data "$data" --port 0 --bind 127.0.0.1 --hash-iterations 1000 --workers 2 --race-checks no \
    >>"$work/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 400); do
    port=$(tail -c +$((before + 1)) "$log" 2>/dev/null |
      sed -n 's/.*Game server listening on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' | head -n 1) || true
    [ -n "$port" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || { tail -n 20 "$work/server.out" >&2; fail "the server did not start"; }
    sleep 0.05
  done
  fail "the server did not start listening within 20 s"
}

# Checks the database as a kill left it: on a copy, so that the server's own start recovers the
# original from its write-ahead log.
check_database() {
  rm -rf "$work/copy"
  mkdir "$work/copy"
  for f in "$data/gallopra.db" "$data/gallopra.db-wal"; do
    if [ -f "$f" ]; then cp "$f" "$work/copy/"; fi
  done
  if ! "$driver" check --db "$work/copy/gallopra.db" >"$work/check.out" 2>&1; then
    cat "$work/check.out" >&2
    fail "$1: the database is damaged"
  fi
}

start_server
acknowledged=0
lost=0
declare -A killed_during=()
for round in $(seq 1 "$rounds"); do
  "$driver" write --port "$port" --key "$data/PublicKey.xml" --journal "$journal" --prefix "k$round" \
    >"$work/write.out" 2>&1 &
  driver_pid=$!
  # 0.2 to 1.5 s: long enough for the driver to be in full flow, short enough to land anywhere.
  delay_ms=$((200 + RANDOM % 1300))
  sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
  if ! kill -KILL "$server_pid" 2>/dev/null; then
    tail -n 20 "$work/server.out" >&2
    fail "round $round: the server ended by itself before the kill"
  fi
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  if ! wait "$driver_pid"; then
    driver_pid=""
    cat "$work/write.out" >&2
    fail "round $round: the driver failed while writing"
  fi
  driver_pid=""
  during=$(sed -n 's/.*the server went away during \(.*\)$/\1/p' "$work/write.out")
  killed_during[${during:-?}]=$((${killed_during[${during:-?}]:-0} + 1))

  check_database "round $round"
  if [ $((round % 5)) -eq 0 ]; then
    # Every fifth round the server is killed again while it starts: while it opens and recovers
    # the database after the last kill.
    "$server" --data "$data" --port 0 --bind 127.0.0.1 --hash-iterations 1000 --workers 2 \
      >>"$work/server.out" 2>&1 &
    server_pid=$!
    sleep "0.0$((RANDOM % 10))"
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
    check_database "round $round, killed while starting"
    killed_during[start-up]=$((${killed_during[start-up]:-0} + 1))
  fi
  start_server
  status=0
  "$driver" verify --port "$port" --key "$data/PublicKey.xml" --journal "$journal" >"$work/verify.out" 2>&1 ||
    status=$?
  summary=$(tail -n 1 "$work/verify.out")
  acknowledged=$(sed -n 's/.* \([0-9]*\) acknowledged writes, \([0-9]*\) lost$/\1/p' <<<"$summary")
  lost=$(sed -n 's/.* \([0-9]*\) acknowledged writes, \([0-9]*\) lost$/\2/p' <<<"$summary")
  if [ "$status" -ne 0 ] || [ -z "$acknowledged" ]; then
    cat "$work/verify.out" >&2
    echo "crash_loop: $round rounds, ${acknowledged:-?} acknowledged writes, ${lost:-?} lost" >&2
    fail "round $round: the check after the restart failed"
  fi
done
kill -TERM "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly"
server_pid=""

where=""
for step in "${!killed_during[@]}"; do where+="${where:+, }$step ${killed_during[$step]}"; done
echo "crash_loop: kills landed during: $where"

status=0
"$driver" settings --folder "$work/profile" --kills $((rounds * 10)) >"$work/settings.out" 2>&1 || status=$?
settings=$(tail -n 1 "$work/settings.out")
if [ "$status" -ne 0 ]; then
  cat "$work/settings.out" >&2
  fail "the settings files did not survive the kills"
fi
echo "crash_loop: $rounds rounds, $acknowledged acknowledged writes, $lost lost, integrity ok;" \
  "settings: ${settings#crash_driver settings: }"
