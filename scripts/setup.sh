#!/usr/bin/env bash
# Installs what the two builds and their tests need (Debian packages only) and
# builds everything: native (optimised), native with sanitizers, and the 32-bit
# Windows DLL. Safe to run again; later runs only rebuild what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(
  cmake ninja-build g++ pkg-config
  libexpat1-dev libsqlite3-dev googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev
  g++-mingw-w64-i686 wine wine32:i386 xvfb locales libc-l10n
  xsltproc time sqlite3 python3 clang libclang-rt-14-dev
  zip unzip groff-base dpkg-dev debhelper lintian
)

# True when every package above is installed already: then the machine is set
# up and the build starts at once.
all_installed() {
  local package status
  for package in "${packages[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" || return 1
    [ "$status" = "install ok installed" ] || return 1
  done
}

if ! all_installed; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${packages[@]}" >/dev/null
fi

# Wine needs the Chinese locale on the Linux side to give code page 936.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  as_root localedef -i zh_CN -f UTF-8 zh_CN.UTF-8 || true
fi

jobs="$(nproc)"
for preset in native native-debug windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
