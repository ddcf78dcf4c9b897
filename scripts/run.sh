#!/usr/bin/env bash
# Installs what is missing, builds the programs, and runs them on the simulated home
# network, which needs neither root nor adapters: the window when a display is available,
# else the command-line front end (saying so). With arguments, runs the command-line
# front end with them instead.
#
# Only what the run needs is installed and built: the programs' packages, and in a fresh
# build/ a Release configuration without tests and benchmarks (scripts/test.sh adds them
# later in the same folder); in a build/ that exists, only the programs' targets are built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build
if [ ! -f "$dir/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Release: no debug information, which costs a third of the compile time.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_TESTS=OFF -DZV_BENCHMARKS=OFF \
        "${launcher[@]}" >/dev/null
fi
ninja -C "$dir" zv350 zv350ctl zv_state_files >/dev/null
scenario=sim/scenarios/av-home.json
[ $# -eq 0 ] || exec "$dir/app/zv350ctl/zv350ctl" "$@"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$dir/app/zv350/zv350" --simulate "$scenario"
fi
echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the command-line" \
     "front end runs instead of the window" >&2
exec "$dir/app/zv350ctl/zv350ctl" --simulate "$scenario" scan
