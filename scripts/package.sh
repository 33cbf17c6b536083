#!/usr/bin/env bash
# The two packages an integrator installs from:
#
#   dist/sbrep_<version>_amd64.deb    the tool, libsbrep.so.<major>, the headers, the
#                                     CMake package, sbrep.pc and the manual page, for
#                                     Debian 12 (dpkg -i)
#   dist/sbrep-<version>-win32.zip    sbrep.dll, its import library, sbrep.def,
#                                     sbrep.exe, the headers and the README
#
#   scripts/package.sh [--windows-build DIR] [--dist DIR]
#
# The .deb comes from a Release build of its own (build/package-deb, installed
# below /usr); the .zip from the windows preset's build (build/windows, or the
# given folder, which is then only brought up to date). --dist writes the two
# files elsewhere than dist/. Needs the packages of scripts/setup.sh (dpkg-dev,
# zip).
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
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

version=$(sed -n 's/^project(sbrep VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
major=${version%%.*}
mkdir -p "$dist"
work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- dist/sbrep_<version>_amd64.deb ------------------------------------------------
arch=$(dpkg --print-architecture)
deb_build=$root/build/package-deb
cmake -S . -B "$deb_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$deb_build" -j "$jobs" --target sbrep_library sbrep_tool
stage=$work/deb
DESTDIR=$stage cmake --install "$deb_build" >/dev/null

# Debian's conventions: stripped binaries, compressed manual page, the
# documentation folder, a shlibs file naming the library's package, ldconfig
# run through its trigger, and dependencies as dpkg-shlibdeps finds them.
libdir=$(cd "$stage" && dirname "$(find usr -name "libsbrep.so.$version" -print -quit)")
strip --strip-unneeded "$stage/$libdir/libsbrep.so.$version"
strip "$stage/usr/bin/sbrep"
gzip -9n "$stage/usr/share/man/man1/sbrep.1"
install -D -m 0644 README.md "$stage/usr/share/doc/sbrep/README.md"
gzip -9n "$stage/usr/share/doc/sbrep/README.md"
printf 'sbrep (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- Orvantis <support@orvantis.invalid>  %s\n' \
  "$version" "$version" "$(date -R -d @"${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}")" |
  gzip -9n >"$stage/usr/share/doc/sbrep/changelog.Debian.gz"
printf 'sbrep %s, the statements-export and settings module of Quillmark.\nCopyright Orvantis.\n' \
  "$version" >"$stage/usr/share/doc/sbrep/copyright"

mkdir -p "$work/shlibdeps/debian" "$stage/DEBIAN"
printf 'Source: sbrep\n\nPackage: sbrep\nArchitecture: any\n' >"$work/shlibdeps/debian/control"
depends=$(cd "$work/shlibdeps" && dpkg-shlibdeps -O -e"$stage/$libdir/libsbrep.so.$version" \
  -e"$stage/usr/bin/sbrep" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
# The library loads SQLite at run time (dlopen), which dpkg-shlibdeps cannot see.
depends="$depends, libsqlite3-0 (>= 3.7.15)"
echo "libsbrep $major sbrep (>= $version)" >"$stage/DEBIAN/shlibs"
echo "activate-noawait ldconfig" >"$stage/DEBIAN/triggers"
installed_size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<CONTROL
Package: sbrep
Version: $version
Architecture: $arch
Maintainer: Orvantis <support@orvantis.invalid>
Installed-Size: $installed_size
Depends: $depends
Section: libs
Priority: optional
Description: Quillmark monthly statements export and settings module
 The statements-export and settings module of the Quillmark VAT invoicing
 suite, built for Linux: the shared library libsbrep.so with its C headers,
 CMake package and pkg-config file, and the command-line tool sbrep.
CONTROL
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
find "$stage" -type d -exec chmod 0755 {} +
deb=$dist/sbrep_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package.sh: $deb"

# ---- dist/sbrep-<version>-win32.zip ------------------------------------------------
if [[ $windows_build == "$root/build/windows" && ! -f $windows_build/build.ninja ]]; then
  cmake --preset windows >/dev/null
fi
cmake --build "$windows_build" -j "$jobs" --target sbrep_library sbrep_tool
name=sbrep-$version-win32
zip_stage=$work/zip/$name
cmake --install "$windows_build" --prefix "$zip_stage" >/dev/null
install -m 0644 README.md "$zip_stage/README.md"
zip=$dist/$name.zip
rm -f "$zip"
(cd "$work/zip" && find "$name" -print | sort | zip -X -q "$zip" -@)
echo "package.sh: $zip"
