#!/usr/bin/env bash
# Measures the scan on an untrusted wire:
#   flood  one-cycle scans of sim/scenarios/av-home.json through libpcap on a veth pair
#          (plcsim in its own namespace, scripts/sim-veth.sh) with 0, 100 and 1000
#          unrelated vendor frames a second; RUNS scans each, wall time of each.
#   loss   av-home with 30 % of every adapter's answers lost, 20 seeds, simulated (no
#          wire): the cycles after the first scan until the local adapter and all three
#          listed stations are found, on a data folder whose saved state knows the
#          adapter (as after any earlier run); "fresh" counts how many first scans of a
#          run without saved state miss the adapter (it is probed once there).
# Usage: sudo bash scripts/measure-untrusted-wire.sh [flood|loss|both]   (RUNS=5 by default)
# Needs root for "flood" (namespaces and veth pairs). BUILD_DIR (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
ctl=$build/app/zv350ctl/zv350ctl
runs=${RUNS:-5}
what=${1:-both}
work=$(mktemp -d)
trap 'rm -rf "$work"; [ "$what" = loss ] || bash scripts/sim-veth.sh down >/dev/null 2>&1 || true' EXIT

flood() {
  for rate in 0 100 1000; do
    BUILD_DIR="$build" bash scripts/sim-veth.sh up sim/scenarios/av-home.json --flood "$rate" >/dev/null
    times=()
    for _ in $(seq "$runs"); do
      rm -rf "$work/data"
      start=$(date +%s.%N)
      ip netns exec zv-prog "$ctl" --data "$work/data" --json scan >"$work/scan.json"
      end=$(date +%s.%N)
      python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["found"] and len(d["stations"])==3, d' "$work/scan.json"
      times+=("$(python3 -c "print(f'{$end-$start:.3f}')")")
    done
    bash scripts/sim-veth.sh down >/dev/null
    echo "flood $rate/s: ${times[*]} s"
  done
}

loss() {
  counts=()
  missed=0
  for seed in $(seq 20); do
    python3 - "$seed" >"$work/loss.json" <<'PY'
import json, sys
d = json.load(open("sim/scenarios/av-home.json"))
d["seed"] = int(sys.argv[1])
nic = d["nics"][0]
for adapter in [nic["local"]] + nic["remotes"]:
    adapter.setdefault("faults", {})["dropShare"] = 0.3
print(json.dumps(d))
PY
    rm -rf "$work/sim-data"
    "$ctl" --simulate "$work/loss.json" --data "$work/sim-data" --json scan --cycles 0 >"$work/scan.json" 2>/dev/null || true
    python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1]))["found"] else 1)' "$work/scan.json" || missed=$((missed + 1))
    found=none
    for cycles in $(seq 0 6); do
      rm -rf "$work/sim-data"
      "$ctl" --simulate sim/scenarios/av-home.json --data "$work/sim-data" scan --cycles 0 >/dev/null 2>&1
      "$ctl" --simulate "$work/loss.json" --data "$work/sim-data" --json scan --cycles "$cycles" >"$work/scan.json" 2>/dev/null || true
      if python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); n=d["nics"][0]; sys.exit(0 if d["found"] and n["present"] and sum(s["inUse"] for s in d["stations"])==3 else 1)' "$work/scan.json"; then
        found=$cycles
        break
      fi
    done
    counts+=("$found")
  done
  echo "loss 30 %: cycles until all found (adapter known from the saved state), seeds 1..20: ${counts[*]}"
  echo "loss 30 %: first scans without saved state that missed the adapter: $missed of 20"
}

case "$what" in
  flood) flood ;;
  loss) loss ;;
  both) flood; loss ;;
  *) echo "usage: measure-untrusted-wire.sh [flood|loss|both]" >&2; exit 2 ;;
esac
