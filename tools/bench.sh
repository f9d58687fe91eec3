#!/usr/bin/env bash
# Builds and runs every benchmark under bench/ (build/bench/bench_*) one after the other and
# prints one line per figure with its target: the benchmark's own lines that name a target, and
# "(no target)" after the figures of one that sets none. Each line ends with the load it ran
# under: the machine's one-minute load average as the benchmark ended.
#   bash tools/bench.sh [--cpu N] [--save] [name...]
# --cpu N runs each benchmark on core N only (steadier on a shared machine); --save also writes
# the lines to bench/figures.txt, the figures of this machine kept beside each target. Names
# (startup_bench, xml_bench, ...) run those benchmarks alone, without --save. A benchmark that
# fails is named and makes the script fail.
# After startup_bench, the program's start and a bare Qt window's (bench_startup_anchor) are timed
# in turn, fresh processes alternating, and the ratio of the two is printed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
source tools/build-settings.sh

usage="usage: bash tools/bench.sh [--cpu N] [--save] [name...]"
cpu=""
save=0
names=()
while [ $# -gt 0 ]; do
  case $1 in
    --cpu) cpu=$2; shift 2 ;;
    --save) save=1; shift ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [ "$save" = 1 ] && [ ${#names[@]} -gt 0 ]; then
  echo "bench.sh: --save keeps the figures of every benchmark; name none with it" >&2
  exit 2
fi

targets=()
if [ ${#names[@]} -gt 0 ]; then
  for name in "${names[@]}"; do
    if [ ! -f "bench/$name.cpp" ] || [ "$name" = startup_anchor ]; then
      echo "bench.sh: no benchmark bench/$name.cpp" >&2
      exit 2
    fi
    targets+=("bench_$name")
  done
else
  for source in bench/*_bench.cpp; do
    targets+=("bench_$(basename "$source" .cpp)")
  done
fi
[ -f build/build.ninja ] || configure build
cmake --build build -j "${LEDGRIN_JOBS:-$build_jobs}" --target "${targets[@]}" bench_startup_anchor >/dev/null

pin=()
if [ -n "$cpu" ]; then pin=(taskset -c "$cpu"); fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# The one-minute load average now.
load() { cut -d' ' -f1 /proc/loadavg; }

# The figure in milliseconds of a start-up benchmark's "start to ...: N ms" line, and the
# processor time the line names.
start_figure() { sed -n 's/^start to [^:]*: \([0-9.]*\) ms.*/\1/p' <<<"$1"; }
start_processor() { sed -n 's/^start to .* \([0-9.]*\) ms of processor time.*/\1/p' <<<"$1"; }

# median <numbers...>: the middle one of them.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }

# The program's start against the anchor's: pairs of fresh processes, which of the two goes first
# alternating, so both meet the same machine. The ratio is the median of the pairs' ratios; that
# of their processor times beside it, as a busy machine stretches wall time by the waits for a
# processor.
start_pairs=31
compare_start() {
  local program=() anchor=() ratios=() processor_ratios=() p a pc ac i out
  local before
  before=$(load)
  for ((i = 0; i < start_pairs; i++)); do
    for which in $([ $((i % 2)) = 0 ] && echo "anchor program" || echo "program anchor"); do
      if [ "$which" = anchor ]; then
        out=$("${pin[@]}" build/bench/bench_startup_anchor --runs 1 2>/dev/null) || return 1
        a=$(start_figure "$out")
        ac=$(start_processor "$out")
      else
        out=$("${pin[@]}" build/bench/bench_startup_bench --runs 1 2>/dev/null) || return 1
        p=$(start_figure "$out")
        pc=$(start_processor "$out")
      fi
    done
    [ -n "$a" ] && [ -n "$p" ] && [ -n "$ac" ] && [ -n "$pc" ] || return 1
    anchor+=("$a")
    program+=("$p")
    ratios+=("$(awk -v p="$p" -v a="$a" 'BEGIN { printf "%.3f", p / a }')")
    processor_ratios+=("$(awk -v p="$pc" -v a="$ac" 'BEGIN { printf "%.3f", p / a }')")
  done
  local loads="load $before to $(load)"
  lines+=("startup_anchor: start to a bare Qt window (median of $start_pairs fresh processes, in turn with the program's): $(median "${anchor[@]}") ms (no target) ($loads)")
  lines+=("startup_bench: start to main window with its page (median of $start_pairs fresh processes, in turn with the anchor's): $(median "${program[@]}") ms, $(median "${ratios[@]}")x the anchor's (median of the pairs; processor time $(median "${processor_ratios[@]}")x); target at most 1.3x ($loads)")
}

lines=()
failed=0
for target in "${targets[@]}"; do
  name=${target#bench_}
  if ! output=$("${pin[@]}" "build/bench/$target" 2>/dev/null); then
    lines+=("$name: FAILED (load $(load))")
    failed=1
    continue
  fi
  ran="load $(load)"
  if grep -qi "target" <<<"$output"; then
    while IFS= read -r line; do lines+=("$name: $line ($ran)"); done < <(grep -i "target" <<<"$output")
  else
    # Google Benchmark's table rows, or the benchmark's own lines, with no target to meet.
    while IFS= read -r line; do
      [ -n "${line// /}" ] || continue
      case $line in -*|Benchmark*|Run\ on*|CPU\ Caches*|\ \ L[0-9]*|Load\ Average*|\**) continue ;; esac
      lines+=("$name: $line (no target) ($ran)")
    done <<<"$output"
  fi
  if [ "$name" = startup_bench ] && ! compare_start; then
    lines+=("startup_anchor: FAILED (load $(load))")
    failed=1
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
