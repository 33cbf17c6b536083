#!/usr/bin/env bash
# scripts/package.sh, and the packages unpacked as a user or an integrator
# unpacks them: the three .debs are lintian clean and the same from two builds,
# the tool of the sbrep package runs, exports and passes the tool's own tests
# (tests/cli) as the project's build does, a C program builds and runs
# against libsbrep1 through libsbrep-dev's pkg-config file; the .zip holds the
# tested Windows files and the licence texts, and a C program links against
# its import library and against one made from its sbrep.def.
#
#   tests/c/package_test.sh <windows build folder>
set -uo pipefail
windows_build=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# shellcheck source=check.sh
source "$(dirname "$(realpath "$0")")/check.sh"

# Two builds of the same tree: the same bytes (SOURCE_DATE_EPOCH from
# debian/changelog, nothing of the build's place or time in the files).
for dist in dist again; do
  if ! "$root/scripts/package.sh" --windows-build "$windows_build" --dist "$work/$dist" \
    >"$work/package-$dist.log" 2>&1; then
    echo "FAILED: scripts/package.sh"
    cat "$work/package-$dist.log"
    exit 1
  fi
done
version=$(sed -n 's/^project(sbrep VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
zip=$work/dist/sbrep-$version-win32.zip
debs=()
for package in libsbrep1 libsbrep-dev sbrep; do
  debs+=("$work/dist/${package}_${version}_$arch.deb")
done
for file in "${debs[@]}" "$zip"; do
  check "$(basename "$file") is written" test -f "$file"
  check "and is the same from a second build" cmp "$file" "$work/again/$(basename "$file")"
done

# ---- The .debs ----
# lintian prints nothing for packages without errors and warnings (an
# override stands in the package with its reason).
lintian_said=$(lintian --fail-on error,warning "${debs[@]}" 2>&1 | grep -v 'running with root privileges')
check "lintian reports no error and no warning" test -z "$lintian_said"
[[ -z $lintian_said ]] || echo "$lintian_said"
for deb in "${debs[@]}"; do
  check "dpkg-deb -x $(basename "$deb")" dpkg-deb -x "$deb" "$work/deb"
done
library=$work/deb/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libsbrep.so.$version
# The unpacked tool runs with the unpacked library, as installed they go together.
export LD_LIBRARY_PATH=$(dirname "$library")
check "libsbrep1 holds the library" bash -c "dpkg-deb -c '${debs[0]}' | grep -q 'libsbrep.so.$version\$'"
check "libsbrep1 depends on SQLite, which the library loads" \
  bash -c "dpkg-deb -f '${debs[0]}' Depends | grep -q libsqlite3-0"
check "libsbrep1 has its symbols file" \
  bash -c "dpkg-deb --ctrl-tarfile '${debs[0]}' | tar -xO ./symbols | grep -q '^ SbrepExportStatements@SBREP_1 '"
check "and the calls added in 1.1 under their own node" bash -c "dpkg-deb --ctrl-tarfile '${debs[0]}' |
  tar -xO ./symbols | grep -q '^ SbrepExportStatementsWith@SBREP_1.1 1.1.0'"
check "and its shlibs" bash -c "dpkg-deb --ctrl-tarfile '${debs[0]}' | tar -xO ./shlibs |
  grep -qx 'libsbrep ${version%%.*} libsbrep1 (>= $version)'"
check "the packaged library exports what the symbols file keeps" \
  bash "$root/tests/c/exported_names.sh" "$library" "$root/debian/libsbrep1.symbols"
check "libsbrep-dev holds the .so link" bash -c "dpkg-deb -c '${debs[1]}' | grep -q 'libsbrep.so -> libsbrep.so.1'"
tool=$work/deb/usr/bin/sbrep
check "the tool links libsbrep1 and Debian's shared expat and SQLite" bash -c "
  readelf -d '$tool' | grep -q 'NEEDED.*libsbrep.so.1' &&
  readelf -d '$tool' | grep -q 'NEEDED.*libexpat.so.1' && readelf -d '$tool' | grep -q 'NEEDED.*libsqlite3.so.0'"
# The export is the library's: the tool calls it and holds no copy of the run
# (whose own failure text would come with it); only the readers of check and
# show and the read of the stored settings are compiled in.
check "the tool exports through the library's C API" bash -c "
  readelf --dyn-syms -W '$tool' | grep -q ' UND SbrepExportStatementsWith@SBREP_1.1'"
check "and holds none of the library's export run" bash -c "
  ! grep -qa '无法建立系统参数和税卡对象' '$tool'"
check "the tool is a position-independent executable bound at start" bash -c "
  readelf -d '$tool' | grep -q 'FLAGS_1.*NOW.*PIE'"
check "the sbrep package depends on them" bash -c "
  dpkg-deb -f '${debs[2]}' Depends | grep -q 'libsbrep1 (>= 1.1.0)' &&
  dpkg-deb -f '${debs[2]}' Depends | grep -q libexpat1 && dpkg-deb -f '${debs[2]}' Depends | grep -q libsqlite3-0"
check "the manual page is in the package" test -f "$work/deb/usr/share/man/man1/sbrep.1.gz"
check "the bash completion is in the package" test -f "$work/deb/usr/share/bash-completion/completions/sbrep"
check "the unpacked tool loads the unpacked library" bash -c "
  ldd '$tool' | grep -qF 'libsbrep.so.1 => $LD_LIBRARY_PATH/libsbrep.so.1'"
check "the unpacked tool runs" bash -c "'$tool' --version | grep -qx 'sbrep $version'"
mkdir -p "$work/out"
check "the unpacked tool exports" env SBREP_REGISTRY="$work/registry.db" "$tool" export \
  "$root/samples/sample_filing.xml" --out "$work/out" --name '华信商贸有限公司 & <测试>' \
  --code 91310105MA1FL2B63K --period 2026-11 --namespace-base http://schemas.accounting.org.cn
check "with the expected bytes" cmp "$work/out/YDCWBB_91310105MA1FL2B63K_202611.XML" \
  "$root/tests/fixtures/statements/sample_expected.XML"
# The packaged tool is built another way (Debian's flags, shared libraries)
# but must behave as the project's own: the same tests of what a user sees,
# the completion as the package installs it. The hostile test stays with the
# project's tool: besides behaviour it checks that a start without a store
# loads neither SQLite nor libm, which only the project's own link gives.
cli_tool_test() {  # script, arguments after the tool...
  local script=$1
  shift
  bash "$root/tests/cli/$script" "$tool" "$@" >"$work/$script.log" 2>&1 ||
    { grep -B3 '^FAILED' "$work/$script.log"; return 1; }
}
check "the packaged tool passes tests/cli/cli_test.sh" cli_tool_test cli_test.sh
check "the packaged tool passes tests/cli/conventions_test.sh, with the packaged completion" \
  cli_tool_test conventions_test.sh "$work/deb/usr/share/bash-completion/completions/sbrep"
check "the packaged tool passes tests/cli/arithmetic_test.sh" cli_tool_test arithmetic_test.sh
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
for file in LICENSE.txt licenses/gcc-runtime.txt licenses/GPL-3.txt licenses/mingw-w64-runtime.txt; do
  check "the .zip holds $file" test -s "$top/$file"
done
check "the .zip holds expat's licence when the DLL holds expat" bash -c "
  ! grep -qa 'expat_2\.' '$top/bin/sbrep.dll' || test -s '$top/licenses/expat.txt'"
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
