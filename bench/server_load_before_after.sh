#!/usr/bin/env bash
# The service's capacity, two builds in one run: the server pinned to one core (taskset), its
# load tool's simulated players on the other cores. Not run in CI (it takes minutes and wants a
# quiet machine).
#
#   bench/server_load_before_after.sh BEFORE_BUILD AFTER_BUILD [CORE]
#
# Each build directory needs server/parkour-server and server/parkour-loadtest. For each build:
# 5,000 players in rooms of five at 20 poses a second, then 1,000 (the bytes per player);
# PLAYER_COUNTS="2000 3000" measures other counts instead, SECONDS_MEASURED how long (15 s),
# LOAD_THREADS the load tool's threads (8), LOAD_CORES the cores it runs on (all but CORE).
set -euo pipefail
before=${1:?before build dir}
after=${2:?after build dir}
core=${3:-14}
seconds=${SECONDS_MEASURED:-15}
threads=${LOAD_THREADS:-8}
loadCores=${LOAD_CORES:-$(seq 0 $(($(nproc) - 1)) | grep -vx "$core" | paste -sd, -)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # label build clients port
  local label=$1 build=$2 clients=$3 port=$4
  # The tool starts the server through this, so it is pinned whichever tool starts it; a server
  # that holds 2,000 by default is let take them all (the transport still caps one host).
  cat >"$work/server" <<WRAP
#!/bin/sh
exec taskset -c $core "$(realpath "$build")/server/parkour-server" "\$@" --max-peers $((clients + 100))
WRAP
  chmod +x "$work/server"
  echo "== $label: $clients players, rooms of 5, 20 poses/s, server on core $core"
  taskset -c "$loadCores" "$build/server/parkour-loadtest" --server "$work/server" --clients "$clients" --seconds "$seconds" \
    --port "$port" --threads "$threads" 2>&1 | grep -v '^\[info\]\|disconnected (reason' | tail -12 || true
}

# A port of its own for each run: a server that just stopped may still hold the last one.
port=5601
for clients in ${PLAYER_COUNTS:-5000 1000}; do
  run before "$before" "$clients" $port
  run after "$after" "$clients" $((port + 1))
  port=$((port + 2))
done
