#!/usr/bin/env bash
# The preference store's kill -9 trial (not a CI test: it takes a minute or two).
#
#   scripts/prefs_kill_trial/run.sh [BUILD_DIR] [KILLS]      (defaults: build, 1000)
#
# Starts a writer that stores numbered keys and reports each one after its write has returned,
# kills it with SIGKILL after a random 5-60 ms, and does that KILLS times on the same store
# file. Then every reported write must be in the store: it prints "0 lost of N reported writes"
# and exits 0, or lists what was lost and exits 1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
kills=${2:-1000}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lib="$build/src/platform"
c++ -std=c++20 -O2 -I"$root/src" "$here/writer.cpp" -o "$work/writer" \
  -L"$lib" -lengine_prefs -lengine_scene -lengine_core -Wl,-rpath,"$lib"

store="$work/prefs.sqlite"
reported="$work/reported.txt"
: > "$reported"
for ((i = 1; i <= kills; i++)); do
  "$work/writer" "$store" "r$i" >> "$reported" 2>/dev/null &
  pid=$!
  sleep "0.0$(printf '%02d' $((RANDOM % 56 + 5)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done

# A line cut off by the kill was not reported whole: only complete "RUN N" lines count.
grep -E '^r[0-9]+ [0-9]+$' "$reported" > "$work/complete.txt" || true
total=$(wc -l < "$work/complete.txt")
result=$("$work/writer" "$store" --check < "$work/complete.txt" | tail -n 1)
lost=${result##* }
echo "$kills kills: $lost lost of $total reported writes"
[ "$lost" = 0 ]
