# Sourced by the test scripts: a throwaway PostgreSQL cluster for the store tests.
#   postgres_cluster_start   makes one in a temporary folder (initdb as an unprivileged user,
#                            a free loopback port, the socket in the folder) and exports
#                            GALLOPRA_TEST_POSTGRES, the connection URL of its empty database
#   postgres_cluster_stop    stops it and removes the folder (call it from an EXIT trap)
# Without PostgreSQL's programs it says so and exports nothing: the PostgreSQL cases then skip.

postgres_cluster_dir=""

_postgres_bin() {
  local dir
  for dir in /usr/lib/postgresql/*/bin; do
    if [ -x "$dir/initdb" ]; then echo "$dir"; return 0; fi
  done
  command -v initdb >/dev/null 2>&1 && dirname "$(command -v initdb)"
}

# Runs a PostgreSQL program as the cluster's owner: PostgreSQL refuses to run as root.
_postgres_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

postgres_cluster_start() {
  local bin
  bin=$(_postgres_bin) || true
  if [ -z "$bin" ]; then
    echo "postgres: initdb not found (scripts/deps.sh installs postgresql); PostgreSQL tests will skip" >&2
    return 0
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "postgres: running as root without a postgres user; PostgreSQL tests will skip" >&2
    return 0
  fi
  postgres_cluster_dir=$(mktemp -d "${TMPDIR:-/tmp}/gallopra-pg.XXXXXX")
  mkdir -p "$postgres_cluster_dir/socket"
  # A password of this run only: other users of the machine cannot use the cluster meanwhile.
  local password
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  printf '%s\n' "$password" >"$postgres_cluster_dir/pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown -R postgres: "$postgres_cluster_dir"; fi
  _postgres_as_owner "$bin/initdb" -D "$postgres_cluster_dir/data" -U gallopra --auth=scram-sha-256 \
    --pwfile="$postgres_cluster_dir/pwfile" --encoding=UTF8 --locale=C.UTF-8 --no-sync >"$postgres_cluster_dir/initdb.log" 2>&1 || {
    echo "postgres: initdb failed:" >&2
    cat "$postgres_cluster_dir/initdb.log" >&2
    return 1
  }
  rm -f "$postgres_cluster_dir/pwfile"
  local port attempt
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi  # taken
    # Loopback only; no fsync: the cluster lives for one test run.
    if _postgres_as_owner "$bin/pg_ctl" -D "$postgres_cluster_dir/data" -l "$postgres_cluster_dir/server.log" -w \
      -t 60 -o "-c listen_addresses=127.0.0.1 -p $port -k $postgres_cluster_dir/socket -c fsync=off \
      -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c shared_buffers=32MB" \
      start >/dev/null; then
      local url="postgresql://gallopra:$password@127.0.0.1:$port/gallopra_test"
      if ! PGPASSWORD="$password" "$bin/createdb" -h 127.0.0.1 -p "$port" -U gallopra gallopra_test; then
        echo "postgres: createdb failed" >&2
        return 1
      fi
      export GALLOPRA_TEST_POSTGRES="$url"
      echo "postgres: a throwaway cluster listens on 127.0.0.1 port $port"
      return 0
    fi
  done
  echo "postgres: the cluster did not start:" >&2
  cat "$postgres_cluster_dir/server.log" >&2 || true
  return 1
}

postgres_cluster_stop() {
  [ -n "$postgres_cluster_dir" ] || return 0
  local bin
  bin=$(_postgres_bin) || true
  if [ -f "$postgres_cluster_dir/data/postmaster.pid" ]; then
    _postgres_as_owner "$bin/pg_ctl" -D "$postgres_cluster_dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$postgres_cluster_dir"
  postgres_cluster_dir=""
  unset GALLOPRA_TEST_POSTGRES
}
