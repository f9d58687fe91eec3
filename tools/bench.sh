#!/usr/bin/env bash
# Builds and runs every benchmark under bench/ (build/bench/bench_*) one after the other and
# prints one line per figure with its target: the benchmark's own lines that name a target, and
# "(no target)" after the figures of one that sets none.
#   bash tools/bench.sh [--cpu N] [--save]
# --cpu N runs each benchmark on core N only (steadier on a shared machine); --save also writes
# the lines to bench/figures.txt, the figures of this machine kept beside each target. A
# benchmark that fails is named and makes the script fail.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
source tools/build-settings.sh

cpu=""
save=0
while [ $# -gt 0 ]; do
  case $1 in
    --cpu) cpu=$2; shift 2 ;;
    --save) save=1; shift ;;
    *) echo "usage: bash tools/bench.sh [--cpu N] [--save]" >&2; exit 2 ;;
  esac
done

targets=()
for source in bench/*_bench.cpp; do
  targets+=("bench_$(basename "$source" .cpp)")
done
[ -f build/build.ninja ] || configure build
cmake --build build -j "${LEDGRIN_JOBS:-$build_jobs}" --target "${targets[@]}" >/dev/null

pin=()
if [ -n "$cpu" ]; then pin=(taskset -c "$cpu"); fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

lines=()
failed=0
for target in "${targets[@]}"; do
  name=${target#bench_}
  if ! output=$("${pin[@]}" "build/bench/$target" 2>/dev/null); then
    lines+=("$name: FAILED")
    failed=1
    continue
  fi
  if grep -qi "target" <<<"$output"; then
    while IFS= read -r line; do lines+=("$name: $line"); done < <(grep -i "target" <<<"$output")
  else
    # Google Benchmark's table rows, or the benchmark's own lines, with no target to meet.
    while IFS= read -r line; do
      [ -n "${line// /}" ] || continue
      case $line in -*|Benchmark*|Run\ on*|CPU\ Caches*|\ \ L[0-9]*|Load\ Average*|\**) continue ;; esac
      lines+=("$name: $line (no target)")
    done <<<"$output"
  fi
done

printf '%s\n' "${lines[@]}"
if [ "$save" = 1 ]; then
  {
    echo "# Figures of tools/bench.sh${cpu:+ --cpu $cpu} on $(date -u +%Y-%m-%d), $(nproc --all) cores" \
         "($(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)), load average $(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%s\n' "${lines[@]}"
  } > bench/figures.txt
fi
exit "$failed"
