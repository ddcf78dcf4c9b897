#!/usr/bin/env bash
# Builds the package and installs it the way a user would, into a clean Debian root made
# with debootstrap: apt resolves its dependencies from the archive, the post-install step
# runs. Then checks the files, the capability of both programs, that an ordinary user runs
# the simulated scan from there, and lintian (no errors). Needs root and the archive.
# Without a way to make the root (no debootstrap, no archive) it says so and skips.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-test: needs root (debootstrap, chroot)" >&2; exit 1; }
deb=$(bash scripts/package.sh | tail -n 1)
echo "package: $deb"

export DEBIAN_FRONTEND=noninteractive
for tool in debootstrap lintian; do
  command -v "$tool" >/dev/null || apt-get install -y -qq --no-install-recommends "$tool" >/dev/null || true
done

status=0
if command -v lintian >/dev/null; then
  # Errors fail; warnings are shown.
  lintian --tag-display-limit 0 "$deb" | tee /tmp/zv350-lintian.txt || true
  if grep -q '^E:' /tmp/zv350-lintian.txt; then
    echo "lintian reports errors" >&2
    status=1
  fi
else
  echo "lintian: not available, not run"
fi

root=$(mktemp -d /var/tmp/zv350-root-XXXXXX)
chmod 755 "$root"  # the root folder of the users inside
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
  for m in proc dev/pts dev sys; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
if ! command -v debootstrap >/dev/null ||
   ! debootstrap --variant=minbase "$suite" "$root" http://deb.debian.org/debian >/tmp/zv350-debootstrap.log 2>&1; then
  echo "package-test: SKIPPED the install into a clean root: it cannot be made here" \
       "(debootstrap: $(tail -n 1 /tmp/zv350-debootstrap.log 2>/dev/null || echo missing))"
  exit $status
fi
mount -t proc proc "$root/proc" || true
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >/tmp/zv350-apt.log 2>&1 ||
  { cat /tmp/zv350-apt.log; echo "package-test: the package did not install" >&2; exit 1; }

check() {
  if "$@"; then echo "ok: ${*: -1}"; else echo "FAILED: $*" >&2; status=1; fi
}
for f in /usr/bin/zv350 /usr/bin/zv350ctl /usr/bin/plcsim /usr/share/zv350/Prefs.dat \
         /usr/share/zv350/OUIList.txt /usr/share/zv350/scenarios/av-home.json \
         /usr/share/applications/zv350.desktop /usr/share/metainfo/org.example.zv350.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/zv350.svg /usr/share/man/man1/zv350ctl.1.gz; do
  check test -e "$root$f"
done
for program in zv350 zv350ctl; do
  caps=$(in_root getcap "/usr/bin/$program")
  echo "capability: $caps"
  check grep -q "cap_net_raw[=+]ep" <<<"$caps"
done
in_root useradd -m plcuser
scan=$(in_root su plcuser -c "zv350ctl --simulate av-home scan" 2>&1) || status=1
echo "$scan"
check grep -q "00:B0:52" <<<"$scan"
# The window runs as the user (offscreen) on the installed demo and draws its pages.
in_root su plcuser -c "QT_QPA_PLATFORM=offscreen zv350 --simulate av-home --screenshots /tmp/pages" >/dev/null 2>&1 ||
  { echo "FAILED: zv350 --simulate av-home --screenshots" >&2; status=1; }
check test -s "$root/tmp/pages/main-page.png"
in_root apt-get remove -y -qq zv350 >/dev/null 2>&1
check test ! -e "$root/usr/bin/zv350ctl"
[ $status -eq 0 ] && echo "package-test: the package installs, grants the capability and runs as a user"
exit $status
