#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program on the simulated home network,
# which needs neither root nor adapters: the window when a display is available, else
# the command-line front end (saying so). With arguments, runs the command-line front end
# with them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh >/dev/null
scenario=sim/scenarios/av-home.json
[ $# -eq 0 ] || exec build/app/zv350ctl/zv350ctl "$@"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/zv350/zv350 --simulate "$scenario"
fi
echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the command-line" \
     "front end runs instead of the window" >&2
exec build/app/zv350ctl/zv350ctl --simulate "$scenario" scan
