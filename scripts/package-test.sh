#!/usr/bin/env bash
# Builds the package and installs it the way a user would, into a clean Debian root made
# with debootstrap: apt resolves its dependencies from the archive, the post-install step
# runs. Then checks the files; that only the wire helper holds a capability, owned by
# root and the group zv350 with mode 0750; that a member of the group scans the simulator
# on a veth pair through the helper and a user outside it is refused with the group's
# name; that an ordinary user runs the simulated scan and the window; that removing the
# package leaves no capability behind; and lintian (no errors). Needs root and the
# archive. Without a way to make the root (no debootstrap, no archive) it says so and skips.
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
tag=$$
# shellcheck disable=SC2317  # called by the trap below
cleanup() {
  for ns in "zvpkg-p$tag" "zvpkg-s$tag"; do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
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
for f in /usr/bin/zv350 /usr/bin/zv350ctl /usr/bin/plcsim /usr/lib/zv350/zv350-wire /usr/share/zv350/Prefs.dat \
         /usr/share/zv350/OUIList.txt /usr/share/zv350/scenarios/av-home.json \
         /usr/share/applications/zv350.desktop /usr/share/metainfo/org.example.zv350.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/zv350.svg /usr/share/man/man1/zv350ctl.1.gz; do
  check test -e "$root$f"
done
# The group, and the helper as the only file with a capability.
check in_root getent group zv350
check test "$(in_root stat -c '%a %U %G' /usr/lib/zv350/zv350-wire)" = "750 root zv350"
caps=$(in_root getcap -r /usr 2>/dev/null)
echo "capabilities: $caps"
check test "$caps" = "/usr/lib/zv350/zv350-wire cap_net_raw=ep"
in_root useradd -m plcuser
in_root useradd -m outsider
in_root usermod -aG zv350 plcuser
scan=$(in_root su plcuser -c "zv350ctl --simulate av-home scan" 2>&1) || status=1
echo "$scan"
check grep -q "00:B0:52" <<<"$scan"

# The real wire, through the helper: the simulator on one end of a veth pair, the users'
# programs in a namespace whose only interfaces are lo and the other end.
if command -v ip >/dev/null && ip netns add "zvpkg-p$tag" && ip netns add "zvpkg-s$tag" &&
   ip link add "zvpkgp$tag" netns "zvpkg-p$tag" type veth peer name "zvpkgs$tag" netns "zvpkg-s$tag" &&
   ip -n "zvpkg-p$tag" link set lo up && ip -n "zvpkg-p$tag" link set "zvpkgp$tag" up &&
   ip -n "zvpkg-s$tag" link set "zvpkgs$tag" up; then
  ip netns exec "zvpkg-s$tag" chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin \
    plcsim --iface "zvpkgs$tag" --scenario /usr/share/zv350/scenarios/av-home.json >/tmp/zv350-plcsim.log 2>&1 &
  sleep 1
  as_user() { ip netns exec "zvpkg-p$tag" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 su "$1" -c "$2"; }
  member=$(as_user plcuser "zv350ctl scan --json" 2>&1) || true
  echo "$member" | head -n 20
  check grep -q '"found": true' <<<"$member"
  refused=$(as_user outsider "zv350ctl scan" 2>&1) && status=1
  echo "$refused"
  check grep -q "zv350 组" <<<"$refused"
  check grep -q "sudo usermod -aG zv350" <<<"$refused"
else
  echo "FAILED: no veth pair for the scan through the helper" >&2
  status=1
fi
# The window runs as the user (offscreen) on the installed demo and draws its pages.
in_root su plcuser -c "QT_QPA_PLATFORM=offscreen zv350 --simulate av-home --screenshots /tmp/pages" >/dev/null 2>&1 ||
  { echo "FAILED: zv350 --simulate av-home --screenshots" >&2; status=1; }
check test -s "$root/tmp/pages/main-page.png"
in_root apt-get remove -y -qq zv350 >/dev/null 2>&1
check test ! -e "$root/usr/bin/zv350ctl"
check test ! -e "$root/usr/lib/zv350/zv350-wire"
check test -z "$(in_root getcap -r /usr 2>/dev/null)"
[ $status -eq 0 ] && echo "package-test: the package installs, only its helper holds a capability, a member of its group scans, others are told why not"
exit $status
