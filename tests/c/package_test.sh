#!/usr/bin/env bash
# scripts/package.sh, and both packages unpacked as a user or an integrator
# unpacks them: the tool of the .deb runs and exports, a C program builds and
# runs against the .deb's library through its pkg-config file; the .zip holds
# the tested Windows files, and a C program links against its import library
# and against one made from its sbrep.def.
#
#   tests/c/package_test.sh <windows build folder>
set -uo pipefail
windows_build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$(realpath "$0")")/check.sh"

if ! "$root/scripts/package.sh" --windows-build "$windows_build" --dist "$work/dist" \
  >"$work/package.log" 2>&1; then
  echo "FAILED: scripts/package.sh"
  cat "$work/package.log"
  exit 1
fi
version=$(sed -n 's/^project(sbrep VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb=$work/dist/sbrep_${version}_$(dpkg --print-architecture).deb
zip=$work/dist/sbrep-$version-win32.zip
check "the .deb is written" test -f "$deb"
check "the .zip is written" test -f "$zip"

# ---- The .deb ----
check "dpkg-deb -x" dpkg-deb -x "$deb" "$work/deb"
check "the package depends on what the library loads" \
  bash -c "dpkg-deb -f '$deb' Depends | grep -q libsqlite3-0 && dpkg-deb -f '$deb' Depends | grep -q libexpat1"
check "the package names its library for dpkg-shlibdeps" \
  bash -c "dpkg-deb --ctrl-tarfile '$deb' | tar -xO ./shlibs | grep -qx 'libsbrep ${version%%.*} sbrep (>= $version)'"
check "the manual page is in the package" test -f "$work/deb/usr/share/man/man1/sbrep.1.gz"
check "the bash completion is in the package" test -f "$work/deb/usr/share/bash-completion/completions/sbrep"
tool=$work/deb/usr/bin/sbrep
check "the unpacked tool runs" bash -c "'$tool' --version | grep -qx 'sbrep $version'"
mkdir -p "$work/out"
check "the unpacked tool exports" env SBREP_REGISTRY="$work/registry.db" "$tool" export \
  "$root/samples/sample_filing.xml" --out "$work/out" --name '华信商贸有限公司 & <测试>' \
  --code 91310105MA1FL2B63K --period 2026-11 --namespace-base http://schemas.accounting.org.cn
check "with the expected bytes" cmp "$work/out/YDCWBB_91310105MA1FL2B63K_202611.XML" \
  "$root/tests/fixtures/statements/sample_expected.XML"
pc_dir=$(dirname "$(find "$work/deb" -name sbrep.pc -print -quit)")
# shellcheck disable=SC2046
check "a C program builds through the unpacked sbrep.pc" bash -c "
  export PKG_CONFIG_PATH='$pc_dir'
  cc -std=c99 -Wall -Wextra -pedantic -Werror '$root/tests/c/consumer/consumer.c' \$(pkg-config --cflags --libs sbrep) -o '$work/consumer'"
check "and runs against the unpacked library" bash -c "
  SBREP_REGISTRY='$work/consumer.db' LD_LIBRARY_PATH='$pc_dir/..' '$work/consumer' | grep -qx 'consumer: -1 installed'"

# ---- The .zip ----
check "unzip" unzip -q "$zip" -d "$work/zip"
top=$work/zip/sbrep-$version-win32
for file in bin/sbrep.dll bin/sbrep.exe lib/libsbrep.dll.a lib/sbrep.def include/sbrep/sbrep.h \
  include/sbrep/settings.h include/sbrep/export.h README.md; do
  check "the .zip holds $file" test -f "$top/$file"
done
# The Wine run (tests/wine/run.sh) runs these very files from the build folder.
check "the .zip's sbrep.dll is the one the Wine run tests" cmp "$top/bin/sbrep.dll" "$windows_build/sbrep.dll"
check "the .zip's sbrep.exe is the one the Wine run tests" cmp "$top/bin/sbrep.exe" "$windows_build/sbrep.exe"
check "the .zip's sbrep.exe is a Windows program with the version resource" \
  bash -c "i686-w64-mingw32-objdump -h '$top/bin/sbrep.exe' | grep -q '\.rsrc'"
check "a C program links against the .zip's import library" \
  i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -pedantic -Werror -I"$top/include" \
  "$root/tests/c/consumer/consumer.c" "$top/lib/libsbrep.dll.a" -o "$work/consumer.exe"
check "an import library made from the .zip's sbrep.def links it too" bash -c "
  i686-w64-mingw32-dlltool --kill-at --def '$top/lib/sbrep.def' --dllname sbrep.dll --output-lib '$work/own.a' &&
  i686-w64-mingw32-gcc -std=c99 -I'$top/include' '$root/tests/c/consumer/consumer.c' '$work/own.a' -o '$work/own.exe' &&
  i686-w64-mingw32-objdump -p '$work/own.exe' | grep -q 'SbrepRegistryGetString$'"

[[ $failed -eq 0 ]] && echo "package_test: all passed"
exit $((failed > 0))
