#!/usr/bin/env bash
# `cmake --install` of a native build into a scratch prefix, then a small C
# program built out of the tree against that copy, once through the CMake
# package and once through pkg-config, and run; the installed tool runs too.
#
#   tests/c/install_test.sh <native build folder> [extra compiler flags]
#
# The extra flags are those the library was built with that its callers need
# as well (the sanitizers of the native-debug build).
set -uo pipefail
build=$(realpath "$1")
flags=${2:-}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
export SBREP_REGISTRY=$work/registry.db
# shellcheck source=check.sh
source "$(dirname "$(realpath "$0")")/check.sh"

check "cmake --install" cmake --install "$build" --prefix "$prefix"
for file in include/sbrep/sbrep.h include/sbrep/settings.h include/sbrep/export.h bin/sbrep \
  lib/libsbrep.so lib/cmake/sbrep/sbrepConfig.cmake lib/pkgconfig/sbrep.pc share/man/man1/sbrep.1 \
  share/bash-completion/completions/sbrep; do
  check "installed: $file" test -e "$prefix/$file"
done
check "the library's SONAME carries the major version" \
  bash -c "objdump -p '$prefix/lib/libsbrep.so' | grep -qE 'SONAME +libsbrep\.so\.[0-9]+$'"
check "the installed tool runs" "$prefix/bin/sbrep" --version

# shellcheck disable=SC2086  # the flags are words
check "configure against the CMake package" \
  cmake -S "$here/consumer" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags"
check "build against the CMake package" cmake --build "$work/cmake-build"
check "run the CMake package's build" bash -c "'$work/cmake-build/consumer' | grep -qx 'consumer: -1 installed'"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
check "pkg-config knows the version" bash -c "pkg-config --modversion sbrep | grep -qE '^[0-9]+\.[0-9]+\.[0-9]+$'"
# shellcheck disable=SC2046,SC2086
check "build through pkg-config" \
  cc -std=c99 -Wall -Wextra -pedantic -Werror $flags "$here/consumer/consumer.c" \
  $(pkg-config --cflags --libs sbrep) -o "$work/pc-consumer"
check "run the pkg-config build" \
  bash -c "LD_LIBRARY_PATH='$(pkg-config --variable=libdir sbrep)' '$work/pc-consumer' | grep -qx 'consumer: -1 installed'"

[[ $failed -eq 0 ]] && echo "install_test: all passed"
exit $((failed > 0))
