#!/usr/bin/env bash
# Brings the Windows build up to date before the Wine tests run it, so that they
# never test an older DLL than the sources: configures the folder with the
# cross toolchain the first time, then lets the build tool do what changed.
# Usage: build.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake"
fi
cmake --build "$build_dir" -j "$(nproc)"
