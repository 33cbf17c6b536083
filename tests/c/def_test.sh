#!/usr/bin/env bash
# sbrep.def against the export table of the built sbrep.dll: the same names, no
# more and no fewer (the def's "@N" stack sizes and DATA marks aside), so that
# an import library made from it links what the DLL has.
#
#   tests/c/def_test.sh <windows build folder> <sbrep.def>
set -euo pipefail
dll=$1/sbrep.dll
def=$2
[[ -f $dll ]] || { echo "def_test: $dll is missing: build the windows preset first" >&2; exit 2; }
exported=$(i686-w64-mingw32-objdump -p "$dll" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort)
listed=$(sed -n '/^EXPORTS/,$p' "$def" | sed '1d; s/;.*//' | awk 'NF {print $1}' |
  sed 's/@[0-9]*$//' | sort)
if [[ $exported != "$listed" ]]; then
  echo "def_test: sbrep.def and sbrep.dll differ (< the DLL, > the def):"
  diff <(echo "$exported") <(echo "$listed") || true
  exit 1
fi
echo "def_test: sbrep.def lists the $(echo "$exported" | wc -l) exports of sbrep.dll"
