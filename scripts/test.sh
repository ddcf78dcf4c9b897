#!/usr/bin/env bash
# Installs what is missing (the test, fuzzing and lint tools too), lints the tree, builds
# everything with the tests and benchmarks (also in a build/ that scripts/run.sh made
# without them), and runs every test. The tests that put frames on a veth pair between
# network namespaces need root and are skipped (with the reason) without.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tests
bash scripts/lint.sh
bash scripts/build.sh -DZV_TESTS=ON -DZV_BENCHMARKS=ON
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j2 --timeout 600
