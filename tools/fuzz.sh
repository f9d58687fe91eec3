#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (build-asan/, clang) and runs each for the
# given seconds or a million inputs, whichever comes first, as many at once as the machine has
# cores and memory for, then sums up each target: inputs run, inputs a second and seeds given.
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
cmake --build "$build" -j "$asan_build_jobs" --target ledgrin_fuzz

# hostile_seed <folder> <name> <first byte> <arguments of tools/make_hostile_cabinet.py...>: a
# cabinet laid out as an attacker lays it, behind the byte (a printf escape) that picks the road.
hostile_seed() {
  local folder=$1 name=$2 byte=$3 tmp
  shift 3
  mkdir -p "$folder"
  tmp=$(mktemp)
  python3 tools/make_hostile_cabinet.py "$tmp" "$@"
  { printf "$byte"; cat "$tmp"; } > "$folder/$name"
  rm -f "$tmp"
}

# The document reader's first input byte picks the road: odd a document file, even its members
# (the settings text, then the nine pictures, separated by the marker in fuzz/fuzz_docfile.cpp).
# Hostile layouts: members far into a folder, folders on one chain of blocks, and a settings text
# so far into its folder that the blocks up to it unpack to more than a document's members may.
docfile_seeds() {
  local seeds="$build/fuzz-seeds/fuzz_docfile"
  hostile_seed "$seeds" hostile-far '\001' far --blocks 20 --members 5 --names doc
  hostile_seed "$seeds" hostile-shared '\001' shared --blocks 20 --folders 5 --names doc
  hostile_seed "$seeds" hostile-beyond '\001' far --blocks 4700 --members 1 --size 64 --names doc --empty-blocks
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

# prefix_each <folder> <name> <bytes> <files...>: each file, with the bytes (printf escapes) put
# before it, as <folder>/<name>-<file's name>.
prefix_each() {
  local folder=$1 name=$2 bytes=$3 f
  shift 3
  mkdir -p "$folder"
  for f; do
    { printf "$bytes"; cat "$f"; } > "$folder/$name-$(basename "$f")"
  done
}

# The cabinet reader's first input byte says whether the block checksums are made right first
# (even) or the rest is taken as it is (odd), and with bit 1 that both read within small limits;
# every cabinet fixture is given both ways, and the hostile layouts of docfile_seeds as well.
cabinet_seeds() {
  local seeds="$build/fuzz-seeds/fuzz_cabinet"
  hostile_seed "$seeds" hostile-far '\001' far --blocks 20 --members 5
  hostile_seed "$seeds" hostile-shared '\001' shared --blocks 20 --folders 5
  hostile_seed "$seeds" hostile-beyond '\003' far --blocks 70 --members 1 --size 64 --empty-blocks
  prefix_each "$seeds" fixed '\000' tests/fixtures/cab/*.cab tests/fixtures/lgd/*.lgd
  prefix_each "$seeds" raw '\001' tests/fixtures/cab/*.cab tests/fixtures/lgd/*.lgd
  find "$seeds" -type f
}

# rtf_seeds: the rich-text fixtures behind the two bytes that size the page range (see
# fuzz/fuzz_rtf.cpp): a narrow column and a page-sized one.
rtf_seeds() {
  local seeds="$build/fuzz-seeds/fuzz_rtf"
  prefix_each "$seeds" narrow '\010\010' tests/fixtures/rtf/*.rtf
  prefix_each "$seeds" page '\123\165' tests/fixtures/rtf/*.rtf
  find "$seeds" -type f
}

# lzw_seeds: the packed pictures of the XML report document fixtures, unpacked from hexadecimal.
lzw_seeds() {
  local seeds="$build/fuzz-seeds/fuzz_lzw"
  mkdir -p "$seeds"
  local n=0
  for f in tests/fixtures/qrx/*.qrx fuzz/corpus/xmldoc/*.qrx; do
    while IFS= read -r hex; do
      n=$((n + 1))
      printf '%s' "$hex" | xxd -r -p > "$seeds/item-$n.lzw"
    done < <(grep -a -A1 -i 'Cmp="lzw"' "$f" | grep -a -v -i -e 'Cmp=' -e '^--$' | tr -cd '0-9A-Fa-f\n')
  done
  find "$seeds" -type f
}

# pdf_text_seeds: the fixtures' plain texts laid out as fuzz/fuzz_pdf_text.cpp reads its input:
# an A4 page, the source size, then one text call per line in each of the known faces.
pdf_text_seeds() {
  local seeds="$build/fuzz-seeds/fuzz_pdf_text"
  mkdir -p "$seeds"
  for f in tests/fixtures/rtf/*.txt; do
    local out="$seeds/$(basename "$f" .txt)" face=0
    # page code, orientation, width and height in mm; source size 2100 x 2970
    printf '\003\000\000\322\001\051\010\064\013\232' > "$out"
    while IFS= read -r line && [ $face -lt 7 ]; do
      local units; units=$(printf '%s' "$line" | iconv -f UTF-8 -t UTF-16BE | wc -c)
      units=$((units / 2 > 200 ? 200 : units / 2))
      # rectangle 100,100 - 1900,400; the face; 10.5 points; left, centred, no margin
      printf '\000\144\000\144\007\154\001\220' >> "$out"
      printf "\\$(printf '%03o' $face)\\000\\052\\000\\001\\000\\$(printf '%03o' $units)" >> "$out"
      printf '%s' "$line" | iconv -f UTF-8 -t UTF-16BE | head -c $((units * 2)) >> "$out"
      face=$((face + 1))
    done < "$f"
  done
  find "$seeds" -type f
}

# seed_files <target>: the target's own corpus in fuzz/corpus, and the fixtures in its format.
seed_files() {
  find "fuzz/corpus/${1#fuzz_}" -type f 2>/dev/null || true
  case "$1" in
    fuzz_ini) find tests/fixtures -type f -name '*.ini' 2>/dev/null ;;
    fuzz_bmp) find tests/fixtures -type f -name '*.bmp' 2>/dev/null ;;
    fuzz_docfile) docfile_seeds ;;
    fuzz_cabinet) cabinet_seeds ;;
    fuzz_free_history|fuzz_registry) find tests/fixtures/registry -type f -name '*.reg' 2>/dev/null ;;
    # The PDF road reads the page-building target's input.
    fuzz_print_pdf) find fuzz/corpus/page_build -type f 2>/dev/null ;;
    fuzz_xmlconvert|fuzz_xmldoc) find tests/fixtures/qrx fuzz/corpus/xmldoc -type f -name '*.qrx' 2>/dev/null ;;
    fuzz_pagefile|fuzz_pagefile_on_disk|fuzz_device_pagefile|fuzz_page_search) find tests/fixtures/pagefile -type f -name '*.vor' 2>/dev/null ;;
    fuzz_wmf_convert) find tests/fixtures -type f \( -name '*.emf' -o -name '*.wmf' \) 2>/dev/null ;;
    fuzz_rtf) rtf_seeds ;;
    fuzz_lzw) lzw_seeds ;;
    fuzz_pdf_text) pdf_text_seeds ;;
    # The program's own window descriptions are report-file text like any other.
    fuzz_report_file) find forms -type f -name '*.form' 2>/dev/null ;;
  esac
}

# target_options <target>: what one target's runs need besides the common options. A few bytes of
# run-length data make the bitmap reader a picture of millions of pixels, a tenth of a second and
# more to load: the bitmap target gives each input of its corpus a share of its time that falls
# as the input costs more, so that such pictures, which it must keep, do not hold its search.
target_options() {
  case "$1" in
    fuzz_bmp) echo -entropic_scale_per_exec_time=1 ;;
  esac
}

# The leak check follows no run-time thread-local blocks, as in tools/dev.sh (this runtime's scan of them crashes).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A target that passes this many inputs has been fuzzed enough for one run, however little of
# its time it took.
runs=1000000
# run_target <target>: one fuzz run, its report printed in one piece when it ends, and its line of
# the summary (result, inputs run, inputs a second, seeds) kept for the end.
run_target() {
  local t=$1 corpus="$build/fuzz-corpus/$1" log="$here/$build/fuzz-logs/$1.log" result=passed
  mkdir -p "$corpus" "$build/fuzz-logs"
  local seeds=0
  while IFS= read -r f; do cp -f "$f" "$corpus/"; seeds=$((seeds + 1)); done < <(seed_files "$t")
  if ! (cd "$build" && "./fuzz/$t" -seed=1 -max_total_time="$seconds" -runs="$runs" -max_len=65536 \
          -rss_limit_mb=2048 -print_final_stats=1 $(target_options "$t") "fuzz-corpus/$t" >"$log" 2>&1); then
    result=FAILED
  fi
  printf '== %s for %ss: %s\n%s\n' "$t" "$seconds" "$result" "$(tail -n 12 "$log")"
  local done_runs speed
  done_runs=$(awk '/^stat::number_of_executed_units:/ {n = $2} END {print n}' "$log")
  speed=$(awk '/^stat::average_exec_per_sec:/ {n = $2} END {print n}' "$log")
  printf '%-24s %-7s %10s %8s %6s\n' "$t" "$result" "${done_runs:-?}" "${speed:-?}" "$seeds" \
    > "$build/fuzz-logs/$t.summary"
  [ "$result" = passed ]
}

rm -f "$build"/fuzz-logs/*.summary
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
printf '\n%-24s %-7s %10s %8s %6s\n' target result runs exec/s seeds
cat "$build"/fuzz-logs/*.summary
exit $status
