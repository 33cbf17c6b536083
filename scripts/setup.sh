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

# The Windows build links expat built with the cross toolchain from Debian's
# source package of the version the native build links (libexpat1-dev), so
# that both builds parse with the same code (cmake/expat_mingw.cmake builds
# it). The package comes through a sources list and apt state of our own in
# build/deps: the machine's apt set-up is neither used for it nor changed.
fetch_expat_source() {
  local deps=$PWD/build/deps
  local want
  want="$(dpkg-query -W -f='${Version}' libexpat1-dev)"
  if [ -f "$deps/expat/debian/changelog" ] && [ "$(cat "$deps/expat.version" 2>/dev/null)" = "$want" ]; then
    return
  fi
  local codename
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  mkdir -p "$deps/apt/sources" "$deps/apt/lists/partial" "$deps/apt/cache"
  printf 'deb-src http://deb.debian.org/%s %s main\n' debian "$codename" debian "$codename-updates" \
    debian-security "$codename-security" >"$deps/apt/sources/debian-source.list"
  local apt=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$deps/apt/sources"
    -o "Dir::State::Lists=$deps/apt/lists" -o "Dir::Cache=$deps/apt/cache")
  apt-get "${apt[@]}" -qq update
  # The installed version first; should the mirror no longer hold its source,
  # the newest Debian revision of the same upstream version that it has.
  local upstream="${want%%-*}" version candidates=()
  for version in $(apt-cache "${apt[@]}" showsrc expat | sed -n 's/^Version: //p' | sort -u -r -V); do
    if [ "${version%%-*}" = "$upstream" ] && [ "$version" != "$want" ]; then candidates+=("$version"); fi
  done
  local download="$deps/expat-download"
  for version in "$want" "${candidates[@]}"; do
    rm -rf "$download"
    mkdir -p "$download"
    if (cd "$download" && apt-get "${apt[@]}" -qq source --download-only "expat=$version" >/dev/null 2>&1); then
      rm -rf "$deps/expat"
      # apt has checked the files against the archive's signed index.
      dpkg-source -q --no-check --no-copy -x "$download/expat_${version#*:}.dsc" "$deps/expat" >/dev/null
      rm -rf "$download"
      echo "$want" >"$deps/expat.version"
      [ "$version" = "$want" ] ||
        echo "setup.sh: the source of expat $want is not on the mirror; the Windows build's expat is $version" >&2
      return
    fi
  done
  echo "setup.sh: no source package of expat $upstream could be fetched" >&2
  return 1
}
fetch_expat_source

jobs="$(nproc)"
for preset in native native-debug windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done
