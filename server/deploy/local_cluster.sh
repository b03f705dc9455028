#!/usr/bin/env bash
# Redis and N nodes on this machine, for trying a cluster out: ports 5055, 5056, ... (UDP) and
# Redis on 6390 (TCP, loopback only). Ctrl-C stops them all.
#   server/deploy/local_cluster.sh [NODES] [BUILD_DIR]
set -euo pipefail
nodes=${1:-3}
build=${2:-build}
redis_port=${REDIS_PORT:-6390}
first_port=${FIRST_PORT:-5055}
dir=$(mktemp -d /tmp/parkour-cluster-XXXXXX)
pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$dir"
}
trap stop EXIT INT TERM

redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$dir" --save "" --appendonly no \
  --logfile redis.log &
pids+=($!)
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$redis_port") 2>/dev/null && break
  sleep 0.1
done
for i in $(seq 0 $((nodes - 1))); do
  port=$((first_port + i))
  "$build/server/parkour-server" --bind 127.0.0.1 --port "$port" --redis "127.0.0.1:$redis_port" \
    --public-address "127.0.0.1:$port" &
  pids+=($!)
done
echo "cluster: Redis on $redis_port, nodes on UDP $first_port..$((first_port + nodes - 1)); Ctrl-C stops it"
wait
