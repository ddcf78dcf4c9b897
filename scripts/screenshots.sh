#!/usr/bin/env bash
# Writes a PNG of every tab of the window into FOLDER (default docs/), taken offscreen on
# the simulated home network once the first scan cycle has filled the lists:
#   scripts/screenshots.sh [FOLDER] [SCENARIO]
# Needs no display and no privileges. BUILD_DIR (default build/) holds the built zv350.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-docs}
scenario=${2:-sim/scenarios/av-home.json}
build=${BUILD_DIR:-build}
[ -x "$build/app/zv350/zv350" ] || BUILD_DIR="$build" bash scripts/build.sh >/dev/null
data=$(mktemp -d)
program=$(mktemp -d)
trap 'rm -rf "$data" "$program"' EXIT
# The window runs from a copy without the OUI registry's vendor list, so the pictures show
# no company's name (every vendor reads as the program's own).
cp "$build/app/zv350/zv350" "$build/app/zv350/"*.bmp "$build/app/zv350/Prefs.dat" "$program/"
QT_QPA_PLATFORM=offscreen "$program/zv350" --simulate "$scenario" --data "$data" \
  --screenshots "$folder" 2>/dev/null
ls "$folder"/*.png
