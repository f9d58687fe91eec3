#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (build-asan/, clang) and runs each for the
# given seconds, as many at once as the machine has cores and memory for.
#   bash tools/fuzz.sh [seconds per target, default 60]
# Seeds come from fuzz/corpus/<target without "fuzz_"> and tests/fixtures; the growing corpus
# stays in build-asan/fuzz-corpus/, so the source tree is not changed. A crash leaves its input in
# build-asan/ and makes the script fail.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
source tools/build-settings.sh
seconds=${1:-60}
build=build-asan

configure_asan
targets=()
for source in fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" -j "$asan_build_jobs" --target "${targets[@]}"

# The document reader's first input byte picks the road: odd a document file, even its members
# (the settings text, then the nine pictures, separated by the marker in fuzz/fuzz_docfile.cpp).
docfile_seeds() {
  local seeds="$build/fuzz-seeds/fuzz_docfile"
  local marker=$'\n--LGD-MEMBER--\n'
  local members=(TEMP_LGD.ini)
  for kind in 00 01 02; do members+=("STAMP1_FILE_$kind.bmp" "STAMP2_FILE_$kind.bmp" "LOGO_FILE_$kind.bmp"); done
  mkdir -p "$seeds"
  for f in tests/fixtures/lgd/*.lgd; do
    { printf '\001'; cat "$f"; } > "$seeds/cab-$(basename "$f")"
    [ "$(head -c 4 "$f")" = MSCF ] || continue
    local tmp; tmp=$(mktemp -d)
    if cabextract -q -d "$tmp" "$f" 2>/dev/null && [ -f "$tmp/TEMP_LGD.ini" ]; then
      local out="$seeds/members-$(basename "$f" .lgd)"
      { printf '\002'
        local first=1
        for m in "${members[@]}"; do
          [ $first = 1 ] || printf '%s' "$marker"
          first=0
          if [ -f "$tmp/$m" ]; then cat "$tmp/$m"; fi
        done
      } > "$out"
      { printf '\000'; cat "$tmp/TEMP_LGD.ini"; } > "$seeds/ini-$(basename "$f" .lgd)"
    fi
    rm -rf "$tmp"
  done
  find "$seeds" -type f
}

# The cabinet reader's first input byte says whether the block checksums are made right first
# (even) or the rest is taken as it is (odd); every cabinet fixture is given both ways.
cabinet_seeds() {
  local seeds="$build/fuzz-seeds/fuzz_cabinet"
  mkdir -p "$seeds"
  for f in tests/fixtures/cab/*.cab tests/fixtures/lgd/*.lgd; do
    { printf '\000'; cat "$f"; } > "$seeds/fixed-$(basename "$f")"
    { printf '\001'; cat "$f"; } > "$seeds/raw-$(basename "$f")"
  done
  find "$seeds" -type f
}

seed_files() {
  case "$1" in
    fuzz_ini) find fuzz/corpus/ini tests/fixtures -type f -name '*.ini' 2>/dev/null ;;
    fuzz_bmp) find tests/fixtures -type f -name '*.bmp' 2>/dev/null ;;
    fuzz_docfile) docfile_seeds ;;
    fuzz_cabinet) cabinet_seeds ;;
    fuzz_free_history) find tests/fixtures/registry -type f -name '*.reg' 2>/dev/null ;;
    fuzz_xmlconvert) find tests/fixtures/qrx -type f -name '*.qrx' 2>/dev/null ;;
    fuzz_pagefile|fuzz_device_pagefile) find tests/fixtures/pagefile -type f -name '*.vor' 2>/dev/null ;;
    *) find "fuzz/corpus/${1#fuzz_}" -type f 2>/dev/null || true ;;
  esac
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# run_target <target>: one fuzz run, its report printed in one piece when it ends.
run_target() {
  local t=$1 corpus="$build/fuzz-corpus/$1" log="$here/$build/fuzz-logs/$1.log" result=passed
  mkdir -p "$corpus" "$build/fuzz-logs"
  while IFS= read -r f; do cp -f "$f" "$corpus/"; done < <(seed_files "$t")
  if ! (cd "$build" && "./fuzz/$t" -seed=1 -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
          -print_final_stats=1 "fuzz-corpus/$t" >"$log" 2>&1); then
    result=FAILED
  fi
  printf '== %s for %ss: %s\n%s\n' "$t" "$seconds" "$result" "$(tail -n 12 "$log")"
  [ "$result" = passed ]
}

status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$fuzz_jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
