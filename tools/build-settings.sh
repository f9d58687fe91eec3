# Build settings shared by tools/dev.sh and tools/fuzz.sh; sourced, not run. Expects $here, the
# top folder of the checkout.
#
# Folders: build/ (GCC, optimised: the program, its tests and the benchmarks) and build-asan/
# (clang with AddressSanitizer and UndefinedBehaviorSanitizer: the tests again, and the fuzz
# targets, whose libraries carry the fuzzer's coverage hooks).

cores=$(nproc 2>/dev/null || echo 2)
# Memory the machine can give now, in MB.
available_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo 2>/dev/null || echo 2048)

# jobs_for <MB one job needs> [jobs a core]: as many jobs as there are cores (or the given
# multiple of them), but no more than memory holds.
jobs_for() {
  local by_memory=$((available_mb / $1)) by_cores=$((cores * ${2:-1}))
  local n=$((by_memory < by_cores ? by_memory : by_cores))
  echo $((n > 0 ? n : 1))
}

# An optimised GCC compile of a batch of sources peaks at about 0.8 GB; a sanitizer build at 1.5 GB.
build_jobs=$(jobs_for 1000)
asan_build_jobs=$(jobs_for 1500)
# A fuzz target may take up to its 2 GB limit.
fuzz_jobs=$(jobs_for 2048)
# Tests run two a core: a test waits much of its time (for the programs that read its files back,
# for its windows), and one a core left the cores idle a fifth of the run.
test_jobs=$(jobs_for 1000 2)

# size_compiler_cache: room for both builds a few times over, but never more than a quarter of
# what the disk has free besides the cache itself.
size_compiler_cache() {
  command -v ccache >/dev/null 2>&1 || return 0
  local dir free_mb used_mb limit_mb
  dir=$(ccache --get-config cache_dir)
  mkdir -p "$dir"
  free_mb=$(df -Pm "$dir" | awk 'NR == 2 {print $4}')
  used_mb=$(ccache --print-stats 2>/dev/null | awk '$1 == "cache_size_kibibyte" {print int($2 / 1024)}')
  limit_mb=$(((free_mb + ${used_mb:-0}) / 4))
  if [ "$limit_mb" -gt 12000 ]; then limit_mb=12000; fi
  if [ "$limit_mb" -lt 1000 ]; then limit_mb=1000; fi
  ccache --max-size "${limit_mb}M" >/dev/null
}

# The sanitizer build: line tables are all a report needs; -O1 keeps the libraries and the
# fuzzers quick (the test programs' own code compiles at -O0, see cmake/Ledgrin.cmake).
# Assertions stay on (a Debug build).
asan_options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only"
  -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DLEDGRIN_SANITIZE=ON -DLEDGRIN_FUZZ=ON
  -DLEDGRIN_BENCH=OFF -DLEDGRIN_WERROR=ON -DLEDGRIN_PCH=ON)

# configure <folder> [cmake options...]: (re)configures a build folder with these options, the
# compiler cache in front of the compilers (tools/cached-compile.sh holds its settings).
configure() {
  local dir=$1; shift
  local cache=()
  if command -v ccache >/dev/null 2>&1; then
    cache=("-DCMAKE_C_COMPILER_LAUNCHER=$here/tools/cached-compile.sh"
           "-DCMAKE_CXX_COMPILER_LAUNCHER=$here/tools/cached-compile.sh")
  fi
  cmake -S "$here" -B "$dir" -G Ninja "${cache[@]}" "$@" >/dev/null
}

# configure_asan: the sanitizer build folder, made with clang.
configure_asan() {
  CC=clang CXX=clang++ configure "$here/build-asan" "${asan_options[@]}"
}
