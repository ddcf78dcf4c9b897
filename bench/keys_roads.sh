#!/usr/bin/env bash
# Times the network-key roads through real libpcap against plcsim on a veth pair between
# two network namespaces (scripts/sim-veth.sh, prefix zk), and sets each against the fixed
# waits the road cannot go below. Needs root and a built tree (BUILD_DIR, default build/).
#   sudo bash bench/keys_roads.sh
# Prints one line per road: measured operation time (zv350ctl's operationMs: the key
# operation itself, without the first scan), its floor of fixed waits, and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
export BUILD_DIR=$build ZV_VETH_PREFIX=${ZV_VETH_PREFIX:-zk}
data=$(mktemp -d)
trap 'bash scripts/sim-veth.sh down >/dev/null 2>&1 || true; rm -rf "$data"' EXIT

ctl() { ip netns exec "$ZV_VETH_PREFIX-prog" "$build/app/zv350ctl/zv350ctl" --data "$data" "$@" 2>/dev/null; }
operation_ms() { python3 -c 'import json, sys; print(json.load(sys.stdin)["operationMs"])'; }

# up SCENARIO: a fresh simulator and a fresh saved state.
up() {
  bash scripts/sim-veth.sh down >/dev/null 2>&1 || true
  rm -rf "$data" && mkdir -p "$data"
  bash scripts/sim-veth.sh up "$1" >/dev/null
}

# report NAME FLOOR_MS MEASURED_MS
report() {
  python3 -c 'import sys; n, f, m = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]); print(f"{n:<44} {m/1000:7.2f} s  floor {f/1000:6.2f} s  x{m/f:5.3f}")' "$@"
}

# Eight stations whose passwords the records hold (the silent one's marked refused).
up sim/scenarios/av-eight-known.json
for n in 2 3 4 5 6 7 8 9; do ctl device-password "00:B0:52:0C:00:0$n" "STAT-IONP-ASSW-RD0$n" >/dev/null || true; done
# 2 s + 2 s around the save, and the silent station: 5 x (7.4 s wait + 0.2 s probe + 3 s).
report "AV set-all, 8 known stations, 1 silent" 57000 "$(ctl --json --yes set-network MyHome2026 --all | operation_ms)"
# 1 s + 2 s before the rescan.
report "AV set local" 3000 "$(ctl --json set-network Other2027 --local | operation_ms)"

up sim/scenarios/av-add-device.json
ctl scan >/dev/null
# 2 s after the handover, 2 x 100 ms after the NETWORK_INFO answers, 2 + 2 + 9 s around
# the local adapter's restart.
report "AV add-device" 15200 "$(ctl --json add-device --name Kitchen --password NEWA-DAPT-ERPA-SS09 | operation_ms)"

up sim/scenarios/turbo-network.json
for n in 2 3; do ctl device-password "02:48:50:0D:00:0$n" "TURBOSTATIONPW0$n" >/dev/null || true; done
report "Turbo set-all, 2 known stations" 4000 "$(ctl --json --yes set-network MyHome2026 --all | operation_ms)"

up sim/scenarios/hp10-network.json
# 1 s before the rescan, 100 ms before the verification, the page's 1 s after its rescan.
report "HomePlug 1.0 set local (verified)" 2100 "$(ctl --json set-network MyHome2026 --local | operation_ms)"
