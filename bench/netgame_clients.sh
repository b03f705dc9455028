#!/usr/bin/env bash
# Load figures for one room of networked test players on this machine: a parkour-server (on a
# free port), one headless client creating the room on level1 and CLIENTS-1 joining it, all
# running back and forth for SECONDS. Prints each client's game frames per second of wall time
# (60 when it keeps up), the bytes per second it received (the messages, and on the wire with
# the transport's, UDP's and IP's headers), the service's CPU over the run, and
# the largest step a remote player's body made between two frames as every client saw it (a
# copy's first second, when it catches up with an owner who moved before it appeared, apart).
# NET_LATENCY_MS / NET_JITTER_MS / NET_LOSS put every client on a poor connection;
# NET_SEND_TICK_MS sets the service's relay tick (its own default otherwise): a player gets one
# datagram a tick, so the tick sets how much of the traffic is headers.
#   [NET_LATENCY_MS=150 NET_JITTER_MS=20 NET_LOSS=0.05] [NET_SEND_TICK_MS=25] \
#     bench/netgame_clients.sh [BUILD_DIR] [SECONDS] [CLIENTS]
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
clients=${3:-20}
port=${NET_PORT:-5461}
dir=$(mktemp -d /tmp/parkour-netgame-clients-XXXXXX)
root=$(cd "$(dirname "$0")/.." && pwd)
conditions=()
[[ -n ${NET_LATENCY_MS:-} ]] && conditions+=(--net-latency-ms "$NET_LATENCY_MS")
[[ -n ${NET_JITTER_MS:-} ]] && conditions+=(--net-jitter-ms "$NET_JITTER_MS")
[[ -n ${NET_LOSS:-} ]] && conditions+=(--net-loss "$NET_LOSS")
service_options=()
[[ -n ${NET_SEND_TICK_MS:-} ]] && service_options+=(--send-tick-ms "$NET_SEND_TICK_MS")
[[ -n ${NET_MAX_RELAY_INTERVAL_MS:-} ]] && service_options+=(--max-relay-interval-ms "$NET_MAX_RELAY_INTERVAL_MS")

# Back and forth at running speed, 1.5 s each way, for the whole run.
python3 - "$seconds" "$dir/input.json" <<'PY'
import json, sys
seconds, out = float(sys.argv[1]), sys.argv[2]
steps, t, sign = [], 0.5, 1
while t < seconds:
    steps.append({"t": round(t, 3), "axis": {"Vertical": sign}})
    t += 1.5
    sign = -sign
json.dump(steps, open(out, "w"))
PY

# Every test player comes from this machine's one address: let them all in.
"$build/server/parkour-server" --port "$port" --peers-per-address 64 --connects-per-address 64 \
  "${service_options[@]}" >"$dir/server.log" 2>&1 &
server=$!
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT
sleep 0.5
ticks() { awk '{print $14 + $15}' "/proc/$server/stat"; }
before=$(ticks)
start=$(date +%s.%N)
cd "$root"
client() {  # index, then the room arguments
  local i=$1
  shift
  PARKOUR_NET_PORT=$port ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "$build/src/parkour" --headless "$@" \
    --name "Runner$i" --skin $((i % 4)) --input "$dir/input.json" --seconds "$seconds" \
    "${conditions[@]}" --trace "$dir/c$i.trace" >"$dir/c$i.log" 2>&1 &
  pids+=($!)
}
client 0 --create Crowd --scene level1
sleep 1
for ((i = 1; i < clients; i++)); do client "$i" --join Crowd; done
for p in "${pids[@]}"; do wait "$p" || echo "client $p ended with $?"; done
after=$(ticks)
end=$(date +%s.%N)
echo "clients $clients, $seconds s, conditions: ${conditions[*]:-none}, service: ${service_options[*]:-defaults};" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$start" -v e="$end" \
  'BEGIN { printf "service CPU  %.2f %% of one core over %.0f s\n", 100 * t / hz / (e - s), e - s }'
python3 - "$dir" "$clients" "$seconds" <<'PY'
import json, sys, glob
d, n = sys.argv[1], int(sys.argv[2])
fps, rx, wire, largest, first, over, teleports, moving = [], [], [], 0.0, 0.0, 0, 0, []
jumps, states = [], []
for i in range(n):
    stats, seen = None, 0
    for line in open(f"{d}/c{i}.trace"):
        e = json.loads(line)
        if e["event"] == "net_stats": stats = e
        if e["event"] == "net_remote_jump": jumps.append((i, e))
        if e["event"] == "net_player" and e.get("mine"): states.append(e.get("move_states_sent", 0))
        if e["event"] == "net_remote_steps":
            seen += 1
            largest = max(largest, e["largest_m"]); over += e["over_half_metre"]
            teleports += e["teleports"]
            first = max(first, e["largest_first_second_m"])
            if e["moving_frames"]: moving.append(e["mean_moving_m"])
    if not stats:
        print(f"client {i}: no figures (see {d}/c{i}.log)"); continue
    fps.append(stats["fps"]); rx.append(stats["received_bps"])
    # The transport's own count, plus 28 bytes of UDP and IPv4 headers a datagram.
    if "received_datagrams" in stats:
        wire.append((stats["received_transport_bytes"] + 28 * stats["received_datagrams"]) / stats["wall_s"])
    print(f"client {i:2}: {stats['fps']:6.2f} frames/s, received {stats['received_bps'] / 1024:5.2f} KB/s, "
          f"sent {stats['sent_bps'] / 1024:5.2f} KB/s, sees {seen} remote players")
if fps:
    print(f"frames/s     lowest {min(fps):.2f}, mean {sum(fps) / len(fps):.2f}")
    print(f"received     highest {max(rx) / 1024:.2f} KB/s, mean {sum(rx) / len(rx) / 1024:.2f} KB/s per client "
          f"(messages)" + (f"; on the wire with ENet, UDP and IP headers highest {max(wire) / 1024:.2f} KB/s"
                           if wire else ""))
for i, e in jumps:
    print(f"jump         client {i} saw owner {e['owner']} move {e['step_m']:.2f} m at frame {e['frame']} ({e['why']}): "
          f"from ({e['from_x']:.2f}, {e['from_y']:.2f}, {e['from_z']:.2f}) "
          f"toward ({e['target_x']:.2f}, {e['target_y']:.2f}, {e['target_z']:.2f})")
if states:
    print(f"move states  {sum(states) / len(states) / float(sys.argv[3]):.1f} a second sent by each player")
speed = 60 * sum(moving) / len(moving) if moving else 0
print(f"remote steps largest {largest:.3f} m between frames, {over} steps over 0.5 m, {teleports} respawns "
      f"(placed at once, over 8 m) "
      f"(a copy's first second apart: largest {first:.3f} m); mean moving speed {speed:.2f} m/s")
PY
echo "traces in $dir"
