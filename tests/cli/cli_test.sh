#!/usr/bin/env bash
# The sbrep tool as a user at a terminal (or a script) meets it: exit codes,
# what it prints, and the file it writes. Argument: the tool.
set -uo pipefail
tool="$(realpath "$1")"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SBREP_REGISTRY="$work/settings.db"
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

sample="$root/samples/sample_filing.xml"
mkdir -p "$work/dir"

run export "$sample" --out "$work/dir/" --name '华信商贸有限公司 & <测试>' \
  --code 91310105MA1FL2B63K --period 2026-11
file="$work/dir/YDCWBB_91310105MA1FL2B63K_202611.XML"
check "export exits 0" test "$code" -eq 0
check "export says where the file went" grep -qxF "成功生成文件在：$file" "$work/out"
check "export writes the expected bytes" \
  cmp -s "$file" "$root/tests/fixtures/statements/sample_expected.XML"

(cd "$work" && "$tool" export "$sample" --out dir --name A --code REL --period 2026-11 >"$work/out" 2>&1)
check "a relative --out is reported as a full path" \
  grep -qxF "成功生成文件在：$work/dir/YDCWBB_REL_202611.XML" "$work/out"

run export "$work/none.xml" --out "$work/dir"
check "a missing source exits 1" test "$code" -eq 1
check "the failure text comes first" grep -qxF "没有生成资产负债表、利润表文件！" "$work/err"
check "the reason names the source" grep -qF "$work/none.xml" "$work/err"

run export "$sample" --out "$work/dir" --name A --period 2026-07
check "no taxpayer code in the settings exits 1" test "$code" -eq 1
check "the reason names the missing value" grep -qF "纳税人识别号" "$work/err"

"$tool" reg put '税卡' '纳税人识别号' 'ABC123' --registry "$work/settings.db" >/dev/null 2>&1
run export "$sample" --out "$work/dir" --name A --period 2026-07
check "the code is read from the settings store" test -f "$work/dir/YDCWBB_ABC123_20267.XML"

run export "$sample"
check "no --out without a terminal is a usage error" test "$code" -eq 2
check "a usage error prints the usage" grep -qF "sbrep export SOURCE" "$work/err"

# At a terminal without --out the tool asks for the folder; an empty answer cancels.
if command -v script >/dev/null; then
  mkdir -p "$work/asked"
  printf '%s\n' "$work/asked" | script -qec "'$tool' export '$sample' --name A --code TTY --period 2026-11" \
    /dev/null >"$work/out" 2>&1
  check "at a terminal the folder is asked for" grep -qF "选择目录要生成XML文件的目录" "$work/out"
  check "the answered folder gets the file" test -f "$work/asked/YDCWBB_TTY_202611.XML"
  printf '\n' | script -qec "'$tool' export '$sample' --name A --code TTY2 --period 2026-11" /dev/null \
    >"$work/out" 2>&1
  code=$?
  check "an empty answer cancels" test "$code" -eq 1
  check "a cancel says so" grep -qF "没有选择输出目录" "$work/out"
fi

for args in "export" "export a b --out x" "export a --period 2026-13 --out x" "export a --bogus" "frobnicate"; do
  # shellcheck disable=SC2086
  run $args
  check "usage error: $args" test "$code" -eq 2
done

run --help
check "--help exits 0 with the usage" test "$code" -eq 0
check "--help prints the usage" grep -qF "sbrep reg get" "$work/out"
run --version
check "--version" grep -qE '^sbrep [0-9]+\.[0-9]+' "$work/out"

echo "$passed passed, $failed failed"
test "$failed" -eq 0
