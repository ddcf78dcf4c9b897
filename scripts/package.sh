#!/usr/bin/env bash
# Builds the Debian package: a Release build of the programs alone (no tests) in
# build-package/, then cpack. The .deb lands in dist/; its path is the last line printed.
# The build date is the last commit's (SOURCE_DATE_EPOCH), so the same commit gives the
# same version texts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
dir=${BUILD_DIR:-build-package}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DZV_TESTS=OFF -DZV_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
ninja -C "$dir" >/dev/null
mkdir -p dist
rm -f dist/zv350_*.deb
(cd "$dir" && cpack -G DEB -B "$PWD/../dist" >/dev/null)
rm -rf dist/_CPack_Packages
ls -1 "$PWD"/dist/zv350_*.deb
