#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages. Needs root; does
# nothing (and needs nothing) when everything is there already.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libpcap-dev libssl-dev
          nlohmann-json3-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev ieee-data
          iproute2 python3 zlib1g-dev
          # the message catalogues (msgfmt; xgettext for the translation checks)
          gettext
          # setcap for the wire helper's tests and install step
          libcap2-bin
          # the window: Qt 6 Widgets, Print Support and Test (qt6-base-dev brings all
          # three and the offscreen platform the window tests and screenshots use), and
          # a font with the Chinese characters of its texts
          qt6-base-dev fonts-wqy-microhei
          # the installed tree and the package: PNG icons drawn from the SVG, what cpack's
          # library dependencies need (dpkg-shlibdeps comes with build-essential), and the
          # menu entry's check
          librsvg2-bin file desktop-file-utils
          # the link history tab's graphs (Qt Charts needs Qt OpenGL's CMake files, which
          # its package does not bring)
          qt6-charts-dev libqt6opengl6-dev
          # monitor's MQTT output (libmosquitto), and for its tests a real broker with
          # its tools (mosquitto_passwd, mosquitto_sub), openssl for the TLS keys, the
          # Prometheus client's parser for the textfile and systemd-analyze for the unit
          libmosquitto-dev mosquitto mosquitto-clients openssl python3-prometheus-client systemd
          # the fuzzing build (scripts/fuzz.sh): clang with its libFuzzer and sanitizer
          # runtimes, and llvm-symbolizer for readable reports
          clang libclang-rt-14-dev llvm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}; run this as root (sudo) to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
