#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the installed tree is whole and
# works on its own: every file in its place, the programs find their data there (not in
# the build tree), and an ordinary user runs the simulated demo by the scenario's name.
# Usage: installed_tree.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
cmake --install "$build" --prefix "$root/usr" >/dev/null

failed=0
expect() {
  if [ ! -e "$root/usr/$1" ]; then
    echo "missing: usr/$1"
    failed=1
  fi
}
for f in bin/zv350 bin/zv350ctl bin/plcsim lib/zv350/zv350-wire \
         share/zv350/Prefs.dat share/zv350/OUIList.txt share/zv350/cert.bmp share/zv350/zv350.bmp \
         share/zv350/scenarios/av-home.json \
         share/applications/zv350.desktop share/metainfo/org.example.zv350.metainfo.xml \
         share/icons/hicolor/scalable/apps/zv350.svg share/icons/hicolor/48x48/apps/zv350.png \
         share/icons/hicolor/256x256/apps/zv350.png \
         share/man/man1/zv350.1.gz share/man/man1/zv350ctl.1.gz share/man/man1/plcsim.1.gz \
         share/bash-completion/completions/zv350ctl share/doc/zv350/copyright \
         share/locale/en/LC_MESSAGES/zv350.mo share/locale/zh_CN/LC_MESSAGES/zv350.mo; do
  expect "$f"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/zv350.desktop" || failed=1
fi
for page in zv350 zv350ctl plcsim; do
  command -v man >/dev/null || break
  if ! out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) || [ -n "$out" ]; then
    echo "manual page $page: $out"
    failed=1
  fi
done

# The demo as an ordinary user, from a copy of the tree that the build tree cannot help.
chmod 755 "$root"
data="$root/data"
mkdir -m 777 "$data"
run=(env -u XDG_RUNTIME_DIR "$root/usr/bin/zv350ctl" --simulate av-home --data "$data" scan --json)
if [ "$(id -u)" -eq 0 ]; then
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups "${run[@]}")
fi
if ! out=$("${run[@]}" 2>&1); then
  echo "the installed zv350ctl failed: $out"
  failed=1
elif ! grep -q '"found": true' <<<"$out"; then
  echo "the installed zv350ctl found no adapter: $out"
  failed=1
fi
# The installed program finds its catalogues in the tree it is installed in.
# (No adapter there: exit status 1, and the sentence that says so.)
out=$(env -u XDG_RUNTIME_DIR "$root/usr/bin/zv350ctl" --lang en --simulate no-adapter --data "$data/en" scan 2>&1 || true)
if ! grep -q 'No local powerline Ethernet adapter found' <<<"$out"; then
  echo "the installed zv350ctl does not speak English: $out"
  failed=1
fi
# No program of the tree holds a capability but the wire helper, executable by its group only.
if command -v getcap >/dev/null; then
  for program in bin/zv350 bin/zv350ctl; do
    if [ -n "$(getcap "$root/usr/$program")" ]; then
      echo "capability on usr/$program"
      failed=1
    fi
  done
fi
if [ "$(stat -c %a "$root/usr/lib/zv350/zv350-wire")" != 750 ]; then
  echo "usr/lib/zv350/zv350-wire is not mode 0750"
  failed=1
fi
[ $failed -eq 0 ] && echo "installed tree complete; the simulated scan ran as $(id -un 65534 2>/dev/null || echo a user)"
exit $failed
