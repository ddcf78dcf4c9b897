#!/usr/bin/env bash
# Writes a PNG of every tab of the window, of the add-device dialog and of the device
# password dialog into FOLDER/en and FOLDER/zh (default docs/), one set per language,
# taken offscreen on the simulated home network once the first scan cycle has filled the
# lists (the link history tab with the hour that zv350ctl monitor recorded just before):
#   scripts/screenshots.sh [FOLDER] [SCENARIO]
# Needs no display and no privileges. BUILD_DIR (default build/) holds the built zv350.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-docs}
scenario=${2:-sim/scenarios/av-home.json}
build=${BUILD_DIR:-build}
if [ ! -x "$build/app/zv350/zv350" ] || [ ! -x "$build/app/zv350ctl/zv350ctl" ]; then
  BUILD_DIR="$build" bash scripts/build.sh >/dev/null
fi
data=$(mktemp -d)
program=$(mktemp -d)
trap 'rm -rf "$data" "$program"' EXIT
# The window runs from a copy without the OUI registry's vendor list, so the pictures show
# no company's name (every vendor reads as the program's own).
cp -r "$build/app/zv350/zv350" "$build/app/zv350/"*.bmp "$build/app/zv350/Prefs.dat" "$build/app/zv350/locale" "$program/"
for language in en zh; do
  # Each language its own records, so the default names are made in it. An hour of link
  # history for its tab, recorded by the same scan cycle at once on the virtual clock and
  # ending about now.
  mkdir -p "$folder/$language" "$data/$language"
  "$build/app/zv350ctl/zv350ctl" --lang "$language" --simulate "$scenario" --data "$data/$language" \
    --simulated-since 1h monitor --count 1300 --interval 0 >/dev/null
  QT_QPA_PLATFORM=offscreen "$program/zv350" --lang "$language" --simulate "$scenario" --data "$data/$language" \
    --screenshots "$folder/$language" 2>/dev/null
  ls "$folder/$language"/*.png
done
