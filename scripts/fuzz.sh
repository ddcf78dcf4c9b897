#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, in build-fuzz/) and runs each one in turn over its
# committed corpus (fuzz/corpus/<harness>/) and then SECONDS more of fuzzing (default 60),
# printing per harness: wall and CPU seconds, executions, executions a second, edge
# coverage, new inputs, findings. New inputs and findings stay in build-fuzz/fuzz-work/;
# findings of earlier runs are moved to findings/earlier/ first, so only this run's count.
# Exit status 1 when any harness found something.
#
#   scripts/fuzz.sh [SECONDS]
#   FUZZ_ONLY="pib_checks_fuzz bitmap_fuzz"  only these harnesses
#   FUZZ_BUDGET=cpu                          SECONDS of the harness's own CPU time, not of
#                                            the clock (on a machine shared with others)
#   FUZZ_NICE=19                             niceness of the fuzzers (default 19)
#   FUZZ_JOBS=2                              parallel compile jobs of the fuzz build
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
budget=${FUZZ_BUDGET:-wall}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
nice_level=${FUZZ_NICE:-19}

if [ ! -f "$dir/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DZV_FUZZ=ON -DZV_BENCHMARKS=OFF \
    "${launcher[@]}" >/dev/null
fi
mkdir -p "$dir/fuzz-work"
if ! ninja -C "$dir" -j "${FUZZ_JOBS:-2}" >"$dir/fuzz-work/build.log" 2>&1; then
  tail -n 40 "$dir/fuzz-work/build.log" >&2
  exit 1
fi

harnesses=()
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  if [ -n "${FUZZ_ONLY:-}" ] && [[ " $FUZZ_ONLY " != *" $name "* ]]; then continue; fi
  harnesses+=("$name")
done

# Sets cpu_total to the children's CPU seconds so far (user + system) from the shell's own
# account: `times` must run in this shell, not in a command substitution (which would
# count its own children only).
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
children_cpu() {
  times >"$times_file"
  cpu_total=$(tail -n 1 "$times_file" | awk '{
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    printf "%.1f", total }')
}

# The value of libFuzzer's final statistic $2 in log $1.
stat() { sed -n "s/^stat::$2: *//p" "$1" | tail -n 1; }

printf '%-28s %7s %7s %11s %8s %7s %7s %8s\n' harness wall_s cpu_s executions exec/s edges new findings
failed=0
for name in "${harnesses[@]}"; do
  work="$dir/fuzz-work/$name"
  mkdir -p "$work/corpus" "$work/findings/earlier" fuzz/corpus/"$name"
  find "$work/findings" -maxdepth 1 -type f -exec mv -t "$work/findings/earlier/" {} +
  log="$work/last-run.log"
  args=(-print_final_stats=1 -timeout=30 -rss_limit_mb=2048 -artifact_prefix="$work/findings/")
  [ "$budget" = wall ] && args+=(-max_total_time="$seconds")
  children_cpu
  before_cpu=$cpu_total
  started=$(date +%s)
  nice -n "$nice_level" "$dir/fuzz/$name" "${args[@]}" "$work/corpus" "fuzz/corpus/$name" >"$log" 2>&1 &
  pid=$!
  if [ "$budget" = cpu ]; then
    ticks=$(getconf CLK_TCK)
    while kill -0 "$pid" 2>/dev/null; do
      used=$(awk -v t="$ticks" '{ printf "%d", ($14 + $15) / t }' "/proc/$pid/stat" 2>/dev/null || echo 0)
      if [ "$used" -ge "$seconds" ]; then kill -INT "$pid" 2>/dev/null || true; break; fi
      sleep 2
    done
  fi
  status=0
  wait "$pid" || status=$?
  wall=$(( $(date +%s) - started ))
  children_cpu
  cpu=$(awk -v a="$cpu_total" -v b="$before_cpu" 'BEGIN { printf "%.0f", a - b }')
  findings=$(find "$work/findings" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  # 72: stopped by the CPU budget's interrupt.
  if [ "$status" -ne 0 ] && [ "$status" -ne 72 ] && [ "$findings" -eq 0 ]; then findings=1; fi
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  printf '%-28s %7s %7s %11s %8s %7s %7s %8s\n' "$name" "$wall" "$cpu" \
    "$(stat "$log" number_of_executed_units)" "$(stat "$log" average_exec_per_sec)" \
    "${edges:-?}" "$(stat "$log" new_units_added)" "$findings"
  if [ "$findings" -ne 0 ]; then
    failed=1
    echo "--- $name: finding (status $status), inputs in $work/findings/, log $log:" >&2
    grep -A 30 -m 1 -E '^==[0-9]+==ERROR|runtime error|^==[0-9]+== ERROR|deadly signal|abort' "$log" >&2 || tail -n 40 "$log" >&2
  fi
done
exit "$failed"
