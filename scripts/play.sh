#!/usr/bin/env bash
# Installs what is missing, builds, starts a local game server when none is reachable, and starts
# the game. Arguments are passed on to the game (for example --profile second --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)" --target gallopra gallopra-server

host=${GALLOPRA_SERVER_HOST:-127.0.0.1}
port=${GALLOPRA_SERVER_PORT:-4296}
http_port=${GALLOPRA_HTTP_PORT:-4297}
push_port=${GALLOPRA_PUSH_PORT:-4298}
data=${GALLOPRA_SERVER_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/gallopra/server}
state=${XDG_STATE_HOME:-$HOME/.local/state}/gallopra
mkdir -p "$state"

reachable() { (exec 3<>"/dev/tcp/$1/$2") 2>/dev/null; }

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

if reachable "$host" "$port"; then
  echo "Using the game server at $host:$port"
else
  echo "No game server at $host:$port; starting a local one (data in $data, log in $state/server.log)"
  host=127.0.0.1
  build/dev/app/gallopra-server --data "$data" --bind 127.0.0.1 --port "$port" --http-port "$http_port" \
    --push-port "$push_port" >>"$state/server.log" 2>&1 &
  server_pid=$!
  # The first start makes a 4096-bit key pair, which takes a few seconds.
  for _ in $(seq 1 600); do
    reachable "$host" "$port" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "error: the local server did not start; see $state/server.log" >&2
      tail -n 20 "$state/server.log" >&2 || true
      exit 1
    fi
    sleep 0.1
  done
fi

args=(--server "$host:$port" --web "http://$host:$http_port" --push-port "$push_port")
[ -f "$data/PublicKey.xml" ] && args+=(--public-key "$data/PublicKey.xml")
build/dev/app/gallopra "${args[@]}" "$@"
