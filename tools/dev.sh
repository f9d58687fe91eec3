#!/usr/bin/env bash
# Sets up a Debian machine for Ledgrin, builds it, and starts it or runs the tests.
#   bash tools/dev.sh start   install what is missing, build, start the program
#   bash tools/dev.sh test    install what is missing, check the include order, build, run every
#                             test (also under sanitizers)
#   bash tools/dev.sh build   install what is missing and build only
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
source tools/build-settings.sh

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qt6-base-dev libhpdf-dev libharfbuzz-dev libgcab-dev gcab cabextract libjpeg-dev zlib1g-dev libfontconfig-dev libfreetype-dev
  fonts-ipafont fonts-ipaexfont fonts-liberation2 fonts-noto-cjk poppler-utils poppler-data qpdf libgtest-dev libgmock-dev
  libbenchmark-dev clang libclang-rt-14-dev locales libxml2-dev qt6-translations-l10n
)
# Only the tests need these: Python runs the include check; a private print scheduler and its client tools, to print through the real print system;
# xlrd and openpyxl, independent readers of the spreadsheets the export writes (run by Debian's own /usr/bin/python3);
# LibreOffice reads the rich-text documents, workbooks and metafile pages; fonttools builds a font collection for the PDF tests;
# xmllint validates the XML report documents; headless Chromium loads the HTML export and runs its scripts, Node.js checks
# the scripts and string literals, ImageMagick opens its pictures; MuPDF's tools and Ghostscript draw the PDF files beside
# poppler, each of which must do so without a warning; a virtual X server with a window manager that frames windows, and
# the X tools that drive and read them, show the program's windows as a desktop places them. A FAT volume mounted through
# FUSE (dosfstools, fusefat) saves as a stick or share that keeps no modes.
test_packages=(python3 python3-fonttools libxml2-utils cups-daemon cups-client python3-xlrd python3-openpyxl libreoffice-writer-nogui
  libreoffice-calc-nogui libreoffice-draw-nogui chromium-headless-shell nodejs imagemagick mupdf-tools ghostscript xvfb
  openbox xdotool x11-utils dosfstools fusefat)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  # The postal-code table is built with npm; the machine's own Node.js serves when present.
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# Number text must not depend on the user's locale; the tests prove it under a decimal-comma one.
# The window system's texts follow the desktop's language; the tests show them on a Japanese one.
ensure_test_locale() {
  local name
  for name in de_DE ja_JP; do
    if ! locale -a 2>/dev/null | grep -qi "^$name\.utf-\?8\$"; then
      as_root localedef -i "$name" -f UTF-8 "$name.UTF-8" || echo "warning: could not generate $name.UTF-8"
    fi
  done
}

# optimised_build [targets...]: the optimised build, all of it unless targets are named. The test
# command makes it with warnings as errors; the other commands keep what the folder has, so that
# they do not rebuild it. The test command configures it on a Japanese desktop whatever the
# caller's locale, the one the program is made for: the build reads what tools print, and a
# reading of a translated text stops it there.
configure_locale=
optimised_build() {
  if [ -n "$configure_locale" ]; then
    LC_ALL=$configure_locale LANGUAGE= configure build ${werror:+-DLEDGRIN_WERROR=$werror}
  else
    configure build ${werror:+-DLEDGRIN_WERROR=$werror}
  fi
  cmake --build build -j "$build_jobs" ${1:+--target "$@"}
}

# The sanitizer build: the tests again and the fuzz targets.
sanitizer_build() {
  configure_asan
  cmake --build build-asan -j "$asan_build_jobs"
}

# run_ctest <folder>: runs the suite there, in batches (cmake/TestBatches.cmake), sums up its
# tests and adds them to the totals.
passed=0
skipped=0
failed=0
run_ctest() {
  local status=0 line
  # The results of an earlier run, and its list of failed batches, must not count in this one.
  rm -rf "$1/test-results" "$1/Testing/Temporary/LastTestsFailed.log"
  (cd "$1" && ctest --output-on-failure -j "$test_jobs") || status=1
  line=$(python3 tools/test-summary.py "$1") || status=1
  echo "$line"
  line=$(head -n 1 <<<"$line")
  if [[ $line =~ ^tests:\ ([0-9]+)\ passed,\ ([0-9]+)\ skipped,\ ([0-9]+)\ failed ]]; then
    passed=$((passed + BASH_REMATCH[1]))
    skipped=$((skipped + BASH_REMATCH[2]))
    failed=$((failed + BASH_REMATCH[3]))
  fi
  if [ "$status" != 0 ]; then
    echo "tests: $passed passed, $skipped skipped, $((failed > 0 ? failed : 1)) failed"
    exit 1
  fi
}

# step <name> <command...>: runs one step of the test command and says how long it took.
step() {
  local name=$1 started=$SECONDS; shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - started)) s"
}

# The short fuzz runs of the test command: ten seconds a target where eight run side by side, less
# in proportion where fewer do, but never under three, so that the step takes about as long on
# two cores as on eight.
fuzz_seconds=$((fuzz_jobs >= 8 ? 10 : 10 * fuzz_jobs / 8))
fuzz_seconds=$((fuzz_seconds < 3 ? 3 : fuzz_seconds))

prepare_data() {
  bash tools/make-zip-table.sh build/bin/zip.csv
}

cmd=${1:-start}
if [ "$cmd" = test ]; then
  packages+=("${test_packages[@]}")
fi
install_missing
size_compiler_cache
werror=
case "$cmd" in
  build)
    optimised_build
    prepare_data
    ;;
  start)
    optimised_build ledgrin ledgrin-regmerge
    prepare_data
    exec build/bin/ledgrin "${@:2}"
    ;;
  test)
    ensure_test_locale
    werror=ON
    configure_locale=ja_JP.UTF-8
    step "include order" python3 tools/check-includes.py
    step "optimised build" optimised_build
    prepare_data
    step "tests" run_ctest build
    step "sanitizer build" sanitizer_build
    # Each allocation records where it was made; ten frames of it, not thirty, still show the road
    # to a leak or a freed block and spare a tenth to a fifth of the time of tests that allocate
    # much (a test run again by hand records the whole stack). The leak check does not follow the
    # blocks of thread-local storage that libraries get at run time: this compiler's runtime
    # records some of them with a length read from the heap beside them, and its scan of that
    # length crashed the check after a batch had passed (now and then, with the heap's layout).
    # Fewer places to look for pointers can only report more leaks, never hide one.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:malloc_context_size=10:intercept_tls_get_addr=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
    step "tests under AddressSanitizer and UndefinedBehaviorSanitizer" run_ctest build-asan
    step "short fuzz runs" bash tools/fuzz.sh "$fuzz_seconds"
    echo "tests: $passed passed, $skipped skipped, $failed failed"
    ;;
  *)
    echo "usage: bash tools/dev.sh start|test|build" >&2
    exit 2
    ;;
esac
