#!/usr/bin/env bash
# Load figures for a cluster on this machine: one Redis (started here, on a free port) and
# NODES nodes started by parkour-loadtest, CLIENTS simulated players in rooms of five dealt over
# the nodes; prints the tool's figures and Redis's CPU over the same run. KILL_AFTER=S kills the
# last node S seconds into the measurement and reports the others' latency from then on;
# REDIRECTS=1 connects each player to a random node, so joins are redirected to the room's node.
# The machine's load average is printed before and after (the figures mean little on a busy one).
# NODE_PORT=P puts the nodes on UDP P, P+1, ... (5599 by default).
#   [KILL_AFTER=S] [REDIRECTS=1] bench/cluster_load.sh [BUILD_DIR] [NODES] [CLIENTS] [SECONDS]
set -euo pipefail
build=${1:-build}
nodes=${2:-3}
clients=${3:-3000}
seconds=${4:-20}
port=${REDIS_PORT:-6393}
dir=$(mktemp -d /tmp/parkour-cluster-load-XXXXXX)
redis-server --port "$port" --bind 127.0.0.1 --dir "$dir" --save "" --appendonly no --logfile redis.log &
redis=$!
trap 'kill $redis 2>/dev/null || true; wait $redis 2>/dev/null || true; rm -rf "$dir"' EXIT
sleep 0.3
ticks() { awk '{print $14 + $15}' "/proc/$redis/stat"; }
echo "load average before   $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
before=$(ticks)
start=$(date +%s.%N)
"$build/server/parkour-loadtest" --server "$build/server/parkour-server" --nodes "$nodes" \
  --redis "127.0.0.1:$port" --port "${NODE_PORT:-5599}" --clients "$clients" --seconds "$seconds" --ramp-seconds 3 \
  ${KILL_AFTER:+--kill-node-after "$KILL_AFTER"} ${REDIRECTS:+--redirects} || true
after=$(ticks)
end=$(date +%s.%N)
awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
  'BEGIN { printf "redis CPU             %.1f %% of one core over the whole run (%.0f s)\n", 100 * t / hz / (e - s), e - s }'
echo "load average after    $(cut -d' ' -f1-3 /proc/loadavg)"
