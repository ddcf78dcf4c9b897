#!/usr/bin/env bash
# The monitor service as installed: systemd-analyze verify finds nothing to say about it
# (every option known, the program there and executable), and its sandbox stays tight
# (systemd-analyze security's exposure at most 3 of 10). The unit checked is the installed
# one with its program path moved into the install root, since nothing is installed in /.
# Usage: systemd_unit.sh BUILD_DIR. Exit 77 (skipped) without a systemd-analyze that runs.
set -euo pipefail
build=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "skipped: systemd-analyze is missing (Debian package systemd)"
  exit 77
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" >/dev/null
unit=$(find "$root" -name zv350-monitor.service)
defaults=$(find "$root" -name zv350-monitor -path '*default*')
if [ -z "$unit" ] || [ -z "$defaults" ]; then
  echo "not installed: the unit ($unit) or its defaults file ($defaults)"
  exit 1
fi
if [ "$(stat -c %a "$defaults")" != 600 ]; then
  echo "the defaults file may hold a password but is mode $(stat -c %a "$defaults")"
  exit 1
fi
program=$(sed -n 's/^ExecStart=\([^ ]*\).*/\1/p' "$unit")
grep -q "^EnvironmentFile=-${defaults#"$root"}$" "$unit" || { echo "the unit reads another defaults file"; exit 1; }
mkdir "$root/check"
sed "s|^ExecStart=$program|ExecStart=$root$program|" "$unit" >"$root/check/zv350-monitor.service"
# A host without systemd as its init (a container) may still verify; one where it cannot
# run at all is skipped with its reason.
if ! systemd-analyze --version >/dev/null 2>&1; then
  echo "skipped: systemd-analyze does not run here"
  exit 77
fi
said=$(systemd-analyze verify --man=no "$root/check/zv350-monitor.service" 2>&1) || {
  echo "systemd-analyze verify failed: $said"
  exit 1
}
if [ -n "$said" ]; then
  echo "systemd-analyze verify has something to say: $said"
  exit 1
fi
if ! exposure=$(systemd-analyze security --offline=yes --threshold=30 "$root/check/zv350-monitor.service" 2>&1); then
  echo "the service is more exposed than it should be: $(tail -n 1 <<<"$exposure")"
  exit 1
fi
echo "unit verified; $(tail -n 1 <<<"$exposure")"
