#!/usr/bin/env bash
# The sbrep tool as a user at a terminal (or a script) meets it: exit codes,
# what it prints, and the file it writes. Argument: the tool.
set -uo pipefail
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
tool_test_setup "$1"

mkdir -p "$work/dir"

run export "$sample" --out "$work/dir/" --name '华信商贸有限公司 & <测试>' \
  --code 91310105MA1FL2B63K --period 2026-11
file="$work/dir/YDCWBB_91310105MA1FL2B63K_202611.XML"
check "export exits 0" test "$code" -eq 0
check "export says where the file went" grep -qxF "The file was written: $file" "$work/out"
check "export writes the expected bytes" \
  cmp -s "$file" "$root/tests/fixtures/statements/sample_expected.XML"

(cd "$work" && "$tool" export "$sample" --out dir --name A --code REL --period 2026-11 >"$work/out" 2>&1)
check "a relative --out is reported as a full path" \
  grep -qxF "The file was written: $work/dir/YDCWBB_REL_202611.XML" "$work/out"

run export "$work/none.xml" --out "$work/dir"
check "a missing source exits 1" test "$code" -eq 1
check "the failure text comes first" \
  test "$(head -n 1 "$work/err")" = "sbrep export: No balance sheet and income statement file was made."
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
  check "at a terminal the folder is asked for" grep -qF "The folder to write the XML file in:" "$work/out"
  check "the answered folder gets the file" test -f "$work/asked/YDCWBB_TTY_202611.XML"
  printf '\n' | script -qec "'$tool' export '$sample' --name A --code TTY2 --period 2026-11" /dev/null \
    >"$work/out" 2>&1
  code=$?
  check "an empty answer cancels" test "$code" -eq 1
  check "a cancel says so" grep -qF "sbrep export: no output folder was chosen" "$work/out"
  printf '%s\xff\n' "$work/asked" |
    script -qec "'$tool' export '$sample' --name A --code TTY3 --period 2026-11" /dev/null \
      >"$work/out" 2>&1
  code=$?
  check "an answer that is no UTF-8 fails the export" test "$code" -eq 1
  check "an answer that is no UTF-8 is named" \
    grep -qF "the line read \"$work/asked?\" is not valid UTF-8 text" "$work/out"
  check "an answer that is no UTF-8 writes nothing" test ! -e "$work/asked/YDCWBB_TTY3_202611.XML"
fi

# ---- check: what an export would make of a source, every fault at once ----
faulty="$root/tests/fixtures/check/both_faulty.xml"
# The report's own words follow the locale; the faults are the module's reasons.
check_cases=(  # source | exit code | the whole report
  "$sample|0|The filing data \"$sample\" has no faults and can be exported
Income statement: rows 16, supplement rows 6, report date 2026-11-30
Balance sheet: items 64, report date 2026-11-30
Income statement: the arithmetic of form 会企02表 holds
Balance sheet: the arithmetic of form 会企01表 holds"
  "$faulty|1|The filing data \"$faulty\" has faults and cannot be exported
Income statement: the element \"SB_SYB\" is missing
Balance sheet: the element \"SB_ZCFZB_JG\" has no child nodes"
)
for c in "${check_cases[@]}"; do
  IFS='|' read -r source want_code want <<<"$c"
  want="${c#*|*|}"
  run check "$source"
  check "check $(basename "$source") exits $want_code" test "$code" -eq "$want_code"
  check "check $(basename "$source") reports" test "$(cat "$work/out")" = "$want"
done
printf '<?xml version="1.0"?>\n<DZSBB>\n  <SB_SYB></SB_ZCFZB>\n</DZSBB>\n' >"$work/malformed.xml"
run check "$work/malformed.xml"
check "a load error exits 1" test "$code" -eq 1
check "a load error has its line and column" grep -qF "line 3, column 11" "$work/out"

run check "$sample" --json
check "check --json exits 0" test "$code" -eq 0
check "check --json prints the report as one object" test "$(cat "$work/out")" = \
  '{"source":"'"$sample"'","passed":true,"load_error":null,"income_statement":{"error":null,"report_date":"2026-11-30","rows":16,"supplement_rows":6,"arithmetic":{"form":"会企02表","findings":[]}},"balance_sheet":{"error":null,"report_date":"2026-11-30","items":64,"arithmetic":{"form":"会企01表","findings":[]}}}'
run check --json "$faulty"
check "check --json of a faulty source exits 1" test "$code" -eq 1
check "check --json gives both faults" test "$(cat "$work/out")" = \
  '{"source":"'"$faulty"'","passed":false,"load_error":null,"income_statement":{"error":"缺少元素“SB_SYB”","code":"missing_element"},"balance_sheet":{"error":"元素“SB_ZCFZB_JG”没有子节点","code":"no_child_nodes"}}'
cp "$work/out" "$work/faulty.json"
LC_ALL=zh_CN.UTF-8 "$tool" check --json "$faulty" >"$work/out" 2>&1
check "check --json is the same under a Chinese locale" cmp -s "$work/out" "$work/faulty.json"
run check "$work/malformed.xml" --json
if command -v python3 >/dev/null; then
  check "check --json of a load error is JSON with statements null" python3 -c '
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
assert report["passed"] is False and "第3行第11列" in report["load_error"]
assert report["income_statement"] is None and report["balance_sheet"] is None
' "$work/out"
fi

# ---- show: the statements as tables, the same from a source and from its export ----
shown="$root/tests/fixtures/statements/sample_show.txt"
run show "$sample"
check "show exits 0" test "$code" -eq 0
check "show of the source gives the expected tables" cmp -s "$work/out" "$shown"
check "show to a pipe has no control sequences" bash -c "! grep -q $'\x1b' '$work/out'"
run show "$file"
check "show of the exported file gives the same tables" cmp -s "$work/out" "$shown"
edge="$root/tests/fixtures/statements/edge_filing.xml"
"$tool" export "$edge" --out "$work/dir" --name A --code EDGE --period 2026-11 >/dev/null 2>&1
run show "$edge"
cp "$work/out" "$work/edge_source"
run show "$work/dir/YDCWBB_EDGE_202611.XML"
check "an odd source and its export show the same tables" cmp -s "$work/out" "$work/edge_source"
# A line break or a C1 control character (CSI) in a value stays inside its row.
sed 's|<HC>1</HC>|<HC>1\&#10;\&#x9B;2J</HC>|' "$sample" >"$work/hostile.xml"
run show "$work/hostile.xml"
check "a control character in a value neither breaks nor controls" \
  test "$(wc -l <"$work/out")" -eq "$(wc -l <"$shown")" -a "$(grep -c $'\xc2\x9b' "$work/out")" -eq 0
run show "$file" --statement balance
cp "$work/out" "$work/balance"
run show "$sample" --statement=income
check "--statement picks the tables" test "$(cat "$work/balance"; echo; cat "$work/out")" = "$(cat "$shown")"
run show "$faulty"
check "show of a faulty source exits 1" test "$code" -eq 1
check "show of a faulty source says why" grep -qF 'the element "SB_SYB" is missing' "$work/err"
run show "$root/tests/fixtures/statements/edge_filing.xml" --statement balance
check "show of a source with an empty row keeps the row" grep -qx '' "$work/out"
printf '<?xml version="1.0"?>\n<other/>\n' >"$work/other.xml"
run show "$work/other.xml"
check "show of another document exits 1" test "$code" -eq 1
check "show names the document element" grep -qF 'the document element is "other"' "$work/err"
printf '<?xml version="1.0"?>\n<月度财务报表 xmlns="urn:x"><利润表/></月度财务报表>\n' >"$work/records.xml"
run show "$work/records.xml"
check "a statements file without balance sheet records exits 1" test "$code" -eq 1
check "and says which records are missing" \
  grep -qF 'the monthly statements file has no "资产负债表" records' "$work/err"
if command -v script >/dev/null; then
  TERM=xterm script -qec "'$tool' show '$sample' --statement income" /dev/null >"$work/out" 2>&1
  check "show at a terminal sets the headings in bold" grep -qF $'\x1b[1m' "$work/out"
fi

for args in "export" "export a b --out x" "export a --period 2026-13 --out x" "export a --bogus" "frobnicate" \
  "check" "check a b" "check a --bogus" "show" "show a b" "show a --statement cash" "show a --statement"; do
  # shellcheck disable=SC2086
  run $args
  check "usage error: $args" test "$code" -eq 2
done

run --help
check "--help exits 0 with the usage" test "$code" -eq 0
check "--help prints the usage" grep -qF "sbrep reg get" "$work/out"
check "--help shows check and show" grep -qF "sbrep show FILE [--statement balance|income]" "$work/out"
check "--help gives an example of check" grep -qxF "  sbrep check filing.xml --json" "$work/out"
check "--help gives an example of show" grep -qF "  sbrep show out/YDCWBB_" "$work/out"
run --version
check "--version" grep -qE '^sbrep [0-9]+\.[0-9]+' "$work/out"


for command in export reg check show; do
  run "$command" --help
  check "$command --help exits 0" test "$code" -eq 0
  check "$command --help prints that command's usage" grep -qF "usage: sbrep $command" "$work/out"
  check "$command --help writes nothing to standard error" test ! -s "$work/err"
  cp "$work/out" "$work/help-$command"
done
check "reg --help lists its options" grep -qF -- "--product PRODUCT" "$work/help-reg"
check "check --help lists its options" grep -qF -- "--json" "$work/help-check"
check "show --help lists its options" grep -qF -- "--statement income" "$work/help-show"

run export "$sample" --ou "$work/dir"
check "a mistyped option is a usage error" test "$code" -eq 2
check "a mistyped option names itself and the nearest one" \
  grep -qF "unknown option --ou (did you mean --out?)" "$work/err"
run reg get K v --integr
check "a mistyped reg option names the nearest one" grep -qF "did you mean --integer?" "$work/err"
run exprot
check "a mistyped command names the nearest one" grep -qF "did you mean export?" "$work/err"
mistyped=(  # arguments | what the error line says
  "check $sample --jsn|sbrep check: unknown option --jsn (did you mean --json?)"
  "show $sample --statment income|sbrep show: unknown option --statment (did you mean --statement?)"
  "show $sample --statemnt=income|sbrep show: unknown option --statemnt (did you mean --statement?)"
  "show $sample --statement cash|sbrep show: --statement takes balance|income, not cash"
  "show $sample a|sbrep show: more than one FILE"
  "show|sbrep show: FILE is missing"
  "check|sbrep check: SOURCE is missing"
)
for c in "${mistyped[@]}"; do
  IFS='|' read -r args want <<<"$c"
  # shellcheck disable=SC2086
  run $args
  check "usage error of $args: the message" test "$(head -n 1 "$work/err")" = "$want"
  command=${args%% *}
  check "usage error of $args: that command's usage" grep -qF "usage: sbrep $command" "$work/err"
done

# Under a Chinese locale the tool speaks Chinese; the module's texts are the same.
LC_ALL=zh_CN.UTF-8 "$tool" export "$sample" --ou x >"$work/out" 2>"$work/err" </dev/null
check "Chinese locale: the error in Chinese" grep -qF "未知选项 --ou（是否要用 --out？）" "$work/err"
check "Chinese locale: the usage in Chinese" grep -qF "用法：sbrep export" "$work/err"
check "Chinese locale: no English" bash -c "! grep -qE 'usage|unknown' '$work/err'"
LC_ALL=zh_CN.UTF-8 "$tool" export "$work/none.xml" --out "$work/dir" >"$work/out" 2>"$work/err"
check "Chinese locale: the module's failure text as always" \
  grep -qxF "sbrep export: 没有生成资产负债表、利润表文件！" "$work/err"
LC_ALL=zh_CN.UTF-8 "$tool" check "$faulty" >"$work/out" 2>"$work/err"
check "Chinese locale: the check report in Chinese" test "$(cat "$work/out")" = \
  "申报数据“$faulty”有错误，不能导出
利润表：缺少元素“SB_SYB”
资产负债表：元素“SB_ZCFZB_JG”没有子节点"
LC_ALL=zh_CN.UTF-8 "$tool" check "$sample" >"$work/out" 2>"$work/err"
check "Chinese locale: the rows of a check in Chinese" \
  grep -qxF "利润表：16行，补充资料：6行，报告日：2026-11-30" "$work/out"
LC_ALL=zh_CN.UTF-8 "$tool" show "$sample" >"$work/out" 2>"$work/err"
check "Chinese locale: show gives the same tables" cmp -s "$work/out" "$shown"
LC_ALL=zh_CN.UTF-8 "$tool" show "$work/other.xml" --statment x >"$work/out" 2>"$work/err"
check "Chinese locale: show's usage error in Chinese" \
  grep -qxF "sbrep show: 未知选项 --statment（是否要用 --statement？）" "$work/err"
LC_ALL=zh_CN.UTF-8 "$tool" show "$work/other.xml" >"$work/out" 2>"$work/err"
check "Chinese locale: show's own reason in Chinese" grep -qF "文档元素是“other”" "$work/err"
LC_ALL=zh_CN.UTF-8 "$tool" check --help >"$work/out" 2>"$work/err"
check "Chinese locale: check --help in Chinese" grep -qF "用法：sbrep check SOURCE [--json]" "$work/out"
LC_ALL=zh_CN.UTF-8 "$tool" check "$work/s"$'\xff' >"$work/out" 2>"$work/err"
code=$?
check "Chinese locale: an argument that is no UTF-8 is a usage error" test "$code" -eq 2
check "Chinese locale: and is named in Chinese" \
  grep -qxF "sbrep: 参数 2 “$work/s?” 不是有效的 UTF-8 文本" "$work/err"

echo "$passed passed, $failed failed"
test "$failed" -eq 0
