#!/usr/bin/env bash
# Installs from Debian's packages what a task needs; needs root only when something is
# missing (and says what otherwise). A fresh machine that only runs the program installs
# the first group alone, so the first run stays short.
#
#   scripts/install-deps.sh            building and running the programs (scripts/run.sh)
#   scripts/install-deps.sh package    ... and making the Debian package (scripts/package.sh)
#   scripts/install-deps.sh tests      ... and every test, benchmark, fuzzing harness and lint
#                                      (scripts/test.sh, CI)
set -euo pipefail
what=${1:-program}
# The programs: compiler and build tools, libpcap, OpenSSL, JSON and CLI11, the IEEE
# registry the vendor list is made from, Python for the generated files, Qt 6 Widgets,
# Print Support and Test (qt6-base-dev; the offscreen platform the screenshots use), a
# font with the Chinese characters of the texts, the icons drawn from the SVG, and the
# link history tab's graphs (Qt Charts needs Qt OpenGL's CMake files, which its package
# does not bring), msgfmt for the message catalogues, Qt's own texts in Chinese and
# libmosquitto for monitor's MQTT.
packages=(build-essential cmake ninja-build pkg-config libpcap-dev libssl-dev
          nlohmann-json3-dev libcli11-dev ieee-data python3 zlib1g-dev
          qt6-base-dev fonts-wqy-microhei librsvg2-bin qt6-charts-dev libqt6opengl6-dev
          gettext qt6-translations-l10n libmosquitto-dev)
case "$what" in
  program) ;;
  package|tests)
    # cpack's library dependencies (dpkg-shlibdeps comes with build-essential)
    packages+=(file)
    if [ "$what" = tests ]; then
      # the tests and benchmarks; network namespaces and veth pairs for the wire tests;
      # setcap for the wire helper's test copies
      packages+=(libgtest-dev libgmock-dev libbenchmark-dev iproute2 libcap2-bin)
      # monitor's outputs: a real broker with its tools (mosquitto_passwd, mosquitto_sub),
      # openssl for the TLS keys, the Prometheus client's parser for the textfile and
      # systemd-analyze for the unit
      packages+=(mosquitto mosquitto-clients openssl python3-prometheus-client systemd)
      # the fuzzing build (scripts/fuzz.sh): clang with its libFuzzer and sanitizer
      # runtimes, and llvm-symbolizer for readable reports
      packages+=(clang libclang-rt-14-dev llvm)
      # the package's test in a clean root (scripts/package-test.sh)
      packages+=(debootstrap lintian)
      # the lints (scripts/lint.sh): shell scripts, manual pages, menu entry, AppStream data
      packages+=(shellcheck mandoc man-db groff-base desktop-file-utils appstream)
    fi ;;
  *) echo "usage: install-deps.sh [program|package|tests]" >&2; exit 2 ;;
esac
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
