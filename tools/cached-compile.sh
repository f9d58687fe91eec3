#!/bin/sh
# Runs one compile through ccache with the project's settings; tools/build-settings.sh makes it
# the compiler launcher of every build folder.
#   tools/cached-compile.sh <compiler> <arguments...>
#
# Paths below the checkout are rewritten relative to the build folder, and the build folder is
# left out of the hash (only the sanitizer build's line tables name it, and a report reads as well
# with another clone's folder there), so a fresh clone in another folder finds what the developer's
# own build left. The precompiled headers need the sloppiness. The fuzz build's list of functions
# left without coverage hooks reaches the compiler by a relative path the cache does not read, so
# the cache hashes the list itself. It hashes this file too: a change of these settings may change
# what a compile makes.
here=$(cd "$(dirname "$0")/.." && pwd)
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true
export CCACHE_EXTRAFILES="$here/fuzz/coverage-ignore.txt:$here/tools/cached-compile.sh"
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# The compilers allocate much and touch it at once: in huge pages where the kernel gives them
# on request, clang's compiles take a tenth less time.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"

# A precompiled header made again is removed first. GCC's are never the same twice, so a clone
# finds the developer's compiles only through the cached header; and left in place, the old header
# would count as an input of the new one, whose entry no fresh clone would then find.
# clang is given the header a precompiled header is made of by an absolute path after -Xclang,
# which ccache does not make relative to the base folder; the compiler runs in the build folder,
# so the path is made relative to it here.
previous=
count=$#
while [ "$count" -gt 0 ]; do
  argument=$1
  shift
  count=$((count - 1))
  if [ "$previous" = -o ]; then
    case "$argument" in
      *.gch | *.pch) rm -f "$argument" ;;
    esac
  fi
  case "$argument" in
    "$PWD"/*/cmake_pch.hxx) argument=${argument#"$PWD"/} ;;
  esac
  set -- "$@" "$argument"
  previous=$argument
done
exec ccache "$@"
