#!/usr/bin/env bash
# The packages an integrator installs from:
#
#   dist/libsbrep1_<version>_amd64.deb     libsbrep.so.<major>, for Debian 12
#   dist/libsbrep-dev_<version>_amd64.deb  the headers, the libsbrep.so link, sbrep.pc
#                                          and the CMake package
#   dist/sbrep_<version>_amd64.deb         the tool and its manual page
#   dist/sbrep-<version>-win32.zip         sbrep.dll, its import library, sbrep.def,
#                                          sbrep.exe, the headers, the README and
#                                          the licence texts
#
#   scripts/package.sh [--windows-build DIR] [--dist DIR]
#
# The .debs come from the source package in debian/ (dpkg-buildpackage -us -uc
# -b, debhelper); the .zip from the windows preset's build (build/windows, or
# the given folder, which is then only brought up to date). --dist writes the
# files elsewhere than dist/. Needs the packages of scripts/setup.sh
# (dpkg-dev, debhelper, zip).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
windows_build=$root/build/windows
dist=$root/dist
while [[ $# -gt 0 ]]; do
  case $1 in
    --windows-build) windows_build=$(realpath "$2") ;;
    --dist) dist=$(realpath -m "$2") ;;
    *)
      echo "usage: scripts/package.sh [--windows-build DIR] [--dist DIR]" >&2
      exit 2
      ;;
  esac
  shift 2 || { echo "package.sh: $1 needs a value" >&2; exit 2; }
done
jobs=$(($(nproc) < 6 ? $(nproc) : 6))

version=$(sed -n 's/^project(sbrep VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
mkdir -p "$dist"
work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- The Debian packages: libsbrep1, libsbrep-dev, sbrep ------------------------------
# debian/ is the source package; dpkg-buildpackage writes its results beside the
# source folder, so it builds a copy of the tree's files in a folder of its own.
# SOURCE_DATE_EPOCH comes from debian/changelog: two builds give the same bytes.
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [[ $changelog_version != "$version" ]]; then
  echo "package.sh: debian/changelog is at $changelog_version, CMakeLists.txt at $version" >&2
  exit 1
fi
source_copy=$work/deb/sbrep-$version
mkdir -p "$source_copy"
git ls-files -z --cached --others --exclude-standard |
  (cd "$root" && xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
  tar --null -T - -c | tar -x -C "$source_copy"
if ! (cd "$source_copy" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$work/deb/build.log" 2>&1; then
  cat "$work/deb/build.log" >&2
  echo "package.sh: dpkg-buildpackage failed" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
for package in libsbrep1 libsbrep-dev sbrep; do
  mv "$work/deb/${package}_${version}_$arch.deb" "$dist/"
  echo "package.sh: $dist/${package}_${version}_$arch.deb"
done

# ---- dist/sbrep-<version>-win32.zip ------------------------------------------------
if [[ $windows_build == "$root/build/windows" && ! -f $windows_build/build.ninja ]]; then
  cmake --preset windows >/dev/null
fi
cmake --build "$windows_build" -j "$jobs" --target sbrep_library sbrep_tool
name=sbrep-$version-win32
zip_stage=$work/zip/$name
cmake --install "$windows_build" --prefix "$zip_stage" >/dev/null
install -m 0644 README.md "$zip_stage/README.md"
# The licence texts: sbrep's own, and those of what is linked into sbrep.dll
# and sbrep.exe (the GCC runtime with the C++ library, mingw-w64's runtime,
# and expat when it is linked in), as Debian's packages of them give them.
install -m 0644 LICENSE "$zip_stage/LICENSE.txt"
licenses=$zip_stage/licenses
install -d "$licenses"
install -m 0644 /usr/share/doc/gcc-mingw-w64-base/copyright "$licenses/gcc-runtime.txt"
install -m 0644 /usr/share/common-licenses/GPL-3 "$licenses/GPL-3.txt"
install -m 0644 /usr/share/doc/mingw-w64-common/copyright "$licenses/mingw-w64-runtime.txt"
if grep -qa 'expat_2\.' "$zip_stage/bin/sbrep.dll" "$zip_stage/bin/sbrep.exe"; then
  install -m 0644 /usr/share/doc/libexpat1-dev/copyright "$licenses/expat.txt"
fi
zip=$dist/$name.zip
rm -f "$zip"
# Every entry dated from debian/changelog, like the .debs, so that two builds
# of the same tree give the same bytes.
epoch=$(dpkg-parsechangelog -l debian/changelog -S Timestamp)
find "$work/zip" -exec touch -h -d "@$epoch" {} +
(cd "$work/zip" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -X -q "$zip" -@)
echo "package.sh: $zip"
