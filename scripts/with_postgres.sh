#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster (scripts/postgres_cluster.sh), so the store
# tests run against PostgreSQL too, e.g.
#   scripts/with_postgres.sh ctest --preset dev -j 3 -R Store
# The cluster is stopped and removed when the command ends.
set -euo pipefail
source "$(dirname "$0")/postgres_cluster.sh"
trap postgres_cluster_stop EXIT
postgres_cluster_start
"$@"
