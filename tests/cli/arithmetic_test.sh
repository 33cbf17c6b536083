#!/usr/bin/env bash
# `sbrep check` and `sbrep show` on the statements' own arithmetic: sources made
# from the sample, each breaking one identity, and what the user sees of them.
# Argument: the tool.
set -uo pipefail
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
tool_test_setup "$1"

broken() {  # name sed-script: the sample with one edit, as $work/name.xml
  sed "$2" "$sample" >"$work/$1.xml"
  cmp -s "$sample" "$work/$1.xml" && echo "the edit of $1 changed nothing" && failed=$((failed + 1))
}
long_one="1$(printf '%030d' 0)"
broken cent_off 's|<QMS>816785.63</QMS>|<QMS>816785.64</QMS>|'
broken income_cent_off 's|<BNLJS>171821.34</BNLJS>|<BNLJS>171821.35</BNLJS>|'
broken missing_line '/<HC>7<\/HC>/d'
broken not_a_number 's|<NCS>8500.00</NCS>|<NCS>8,500.00</NCS>|'
broken unknown_form 's|<HC>67</HC><XMMC>资产总计|<HC>30</HC><XMMC>资产合计|'
broken year_start_balance '/<HC>121<\/HC>/s|188517.58|188517.59|; /<HC>122<\/HC>/s|500967.58|500967.59|; /<HC>135<\/HC>/s|830079.07|830079.08|'
broken long_amount "/<HC>2<\/HC>/s|<NCS>0.00</NCS>|<NCS>$long_one.00</NCS>|"

ok="Income statement: rows 16, supplement rows 6, report date 2026-11-30
Balance sheet: items 64, report date 2026-11-30"
warned() { echo "The filing data \"$work/$1.xml\" can be exported, with warnings on its arithmetic"; }
line31="(1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24)"
cases=(  # source | exit code | exit code with --strict | the whole report
  "cent_off|0|1|$(warned cent_off)
$ok
Income statement: the arithmetic of form 会企02表 holds
Balance sheet: warnings on the arithmetic of form 会企01表:
  line 31 流动资产合计, 期末数: holds 816785.64, its lines give 816785.63 $line31, difference 0.01
  line 67 资产总计, 期末数: holds 1018170.63, its lines give 1018170.64 (31 + 38 + 50 + 60 + 61), difference -0.01"
  "income_cent_off|0|1|$(warned income_cent_off)
$ok
Income statement: warnings on the arithmetic of form 会企02表:
  line 30 五、净利润, 期末数: holds 171821.35, its lines give 171821.34 (27 - 28), difference 0.01
Balance sheet: the arithmetic of form 会企01表 holds"
  "missing_line|0|1|$(warned missing_line)
Income statement: rows 16, supplement rows 6, report date 2026-11-30
Balance sheet: items 63, report date 2026-11-30
Income statement: the arithmetic of form 会企02表 holds
Balance sheet: warnings on the arithmetic of form 会企01表:
  line 31 流动资产合计: line 7 其他应收款 is missing, 31 = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24 not checked"
  "not_a_number|0|1|$(warned not_a_number)
$ok
Income statement: the arithmetic of form 会企02表 holds
Balance sheet: warnings on the arithmetic of form 会企01表:
  line 7 其他应收款, 年初数: \"8,500.00\" is not a number; the identities that use it are not checked"
  "unknown_form|0|0|The filing data \"$work/unknown_form.xml\" has no faults and can be exported
$ok
Income statement: the arithmetic of form 会企02表 holds
Balance sheet: form not recognised: arithmetic not checked"
  "year_start_balance|0|1|$(warned year_start_balance)
$ok
Income statement: the arithmetic of form 会企02表 holds
Balance sheet: warnings on the arithmetic of form 会企01表:
  line 67 资产总计, 年初数: holds 830079.07, but line 135 负债和所有者权益(或股东权益)总计 holds 830079.08, difference -0.01: the balance sheet does not balance"
  "long_amount|0|1|$(warned long_amount)
$ok
Income statement: the arithmetic of form 会企02表 holds
Balance sheet: warnings on the arithmetic of form 会企01表:
  line 31 流动资产合计, 年初数: holds 630439.07, its lines give ${long_one:0:25}630439.07 $line31, difference -${long_one}.00"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name want_code want_strict _ <<<"$c"
  want="${c#*|*|*|}"
  run check "$work/$name.xml"
  check "check $name exits $want_code" test "$code" -eq "$want_code"
  check "check $name reports" test "$(cat "$work/out")" = "$want"
  [ "$(cat "$work/out")" = "$want" ] || diff <(echo "$want") "$work/out"
  run check "$work/$name.xml" --strict
  check "check $name --strict exits $want_strict" test "$code" -eq "$want_strict"
  check "check $name --strict reports the same" test "$(cat "$work/out")" = "$want"
done
run check "$sample" --strict
check "the sample passes --strict" test "$code" -eq 0
run check "$sample" --strct
check "a mistyped --strict is a usage error that names it" test "$code" -eq 2 -a \
  "$(head -n 1 "$work/err")" = "sbrep check: unknown option --strct (did you mean --strict?)"

# ---- --json: every finding with its stable code, amounts as exact strings ----
run check "$work/cent_off.xml" --json --strict
check "check --json --strict of a failed identity exits 1" test "$code" -eq 1
check "check --json gives each finding with its code" test "$(cat "$work/out")" = \
  '{"source":"'"$work/cent_off.xml"'","passed":true,"load_error":null,"income_statement":{"error":null,"report_date":"2026-11-30","rows":16,"supplement_rows":6,"arithmetic":{"form":"会企02表","findings":[]}},"balance_sheet":{"error":null,"report_date":"2026-11-30","items":64,"arithmetic":{"form":"会企01表","findings":[{"code":"total_mismatch","line":"31","item":"流动资产合计","column":"period_end","identity":"31 = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24","held":"816785.64","computed":"816785.63","difference":"0.01"},{"code":"total_mismatch","line":"67","item":"资产总计","column":"period_end","identity":"67 = 31 + 38 + 50 + 60 + 61","held":"1018170.63","computed":"1018170.64","difference":"-0.01"}]}}}'
if command -v python3 >/dev/null; then
  for name in missing_line not_a_number unknown_form year_start_balance; do
    "$tool" check "$work/$name.xml" --json >"$work/$name.json"
  done
  check "check --json: the keys of the other codes" python3 - "$work" <<'PY'
import json, sys
def findings(name):
    report = json.load(open(f"{sys.argv[1]}/{name}.json", encoding="utf-8"))
    return report["balance_sheet"]["arithmetic"]
assert findings("missing_line")["findings"] == [{"code": "line_missing", "line": "31",
    "item": "流动资产合计", "identity": "31 = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24",
    "other_line": "7", "other_item": "其他应收款"}]
assert findings("not_a_number")["findings"] == [{"code": "not_a_number", "line": "7",
    "item": "其他应收款", "column": "year_start", "held": "8,500.00"}]
assert findings("unknown_form") == {"form": None, "findings": [{"code": "form_not_recognised"}]}
assert findings("year_start_balance")["findings"] == [{"code": "balance_mismatch", "line": "67",
    "item": "资产总计", "column": "year_start", "identity": "67 = 135", "held": "830079.07",
    "computed": "830079.08", "difference": "-0.01", "other_line": "135",
    "other_item": "负债和所有者权益(或股东权益)总计"}]
PY
  # Every key and code the findings have is documented in both places.
  "$tool" check "$work/cent_off.xml" --json >"$work/cent_off.json"
  check "check --json: each key and code in the manual page and the README" python3 - "$work" "$root" <<'PY'
import json, re, sys
work, root = sys.argv[1], sys.argv[2]
words = set()
for name in ("cent_off", "missing_line", "not_a_number", "unknown_form", "year_start_balance"):
    for statement in json.load(open(f"{work}/{name}.json", encoding="utf-8")).values():
        if isinstance(statement, dict) and "arithmetic" in statement:
            words |= {"arithmetic", "form", "findings"}
            for finding in statement["arithmetic"]["findings"]:
                words |= set(finding) | {finding["code"]}
                words |= {finding[k] for k in ("column",) if k in finding}
page = open(f"{root}/man/sbrep.1", encoding="utf-8").read().replace("\\-", "-")
readme = open(f"{root}/README.md", encoding="utf-8").read()
missing = [w for w in sorted(words) if not re.search(rf"\b{w}\b", page) or f"`{w}`" not in readme
           and f'"{w}"' not in readme]
assert not missing, missing
PY
fi
faulty="$root/tests/fixtures/check/both_faulty.xml"
run check "$faulty" --json
check "a statement that could not be read has no arithmetic" bash -c "! grep -q arithmetic '$work/out'"

LC_ALL=zh_CN.UTF-8 "$tool" check "$work/cent_off.xml" >"$work/out" 2>&1
check "Chinese locale: the findings in Chinese" test "$(cat "$work/out")" = \
  "申报数据“$work/cent_off.xml”可以导出，但表内勾稽关系有警告
利润表：16行，补充资料：6行，报告日：2026-11-30
资产负债表：64项，报告日：2026-11-30
利润表：会企02表的表内勾稽关系相符
资产负债表：会企01表的表内勾稽关系有以下警告：
  第31行 流动资产合计，期末数：填列816785.64，按1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24计算为816785.63，差额0.01
  第67行 资产总计，期末数：填列1018170.63，按31 + 38 + 50 + 60 + 61计算为1018170.64，差额-0.01"
LC_ALL=zh_CN.UTF-8 "$tool" check "$work/unknown_form.xml" >"$work/out" 2>&1
check "Chinese locale: an unknown form" grep -qxF "资产负债表：未能识别表式：未检查表内勾稽关系" "$work/out"

# ---- show marks the lines whose identity fails, from a source and its export ----
shown="$root/tests/fixtures/statements/sample_show.txt"
run show "$work/cent_off.xml"
check "show of a failed identity exits 0" test "$code" -eq 0
check "show marks the failing lines with what their identity gives" test \
  "$(grep '≠' "$work/out")" = "  流动资产合计                        31  630439.07   816785.64  期末数 ≠ 816785.63
  资产总计                            67  830079.07  1018170.63  期末数 ≠ 1018170.64"
check "show adds the mark column to that statement only" test \
  "$(sed -n '/^利润表  /,$p' "$work/out")" = "$(sed -n '/^利润表  /,$p' "$shown")"
"$tool" export "$work/cent_off.xml" --out "$work" --name A --code CENT --period 2026-11 >/dev/null
cp "$work/out" "$work/cent_off_shown"
run show "$work/YDCWBB_CENT_202611.XML"
check "the exported file shows the same marks" cmp -s "$work/out" "$work/cent_off_shown"
run show "$work/unknown_form.xml"
check "show of an unknown form marks nothing" bash -c "! grep -q '≠' '$work/out'"

# ---- the export itself interprets nothing: a value that is no number goes out as it is ----
sed 's|264318.72|26x4318.72|' "$sample" >"$work/odd.xml"
sed 's|264318.72|26x4318.72|' "$root/tests/fixtures/statements/sample_expected.XML" >"$work/odd_expected.XML"
"$tool" export "$work/odd.xml" --out "$work" --name '华信商贸有限公司 & <测试>' \
  --code 91310105MA1FL2B63K --period 2026-11 >/dev/null
check "export writes a source whose arithmetic fails as it stands" \
  cmp -s "$work/YDCWBB_91310105MA1FL2B63K_202611.XML" "$work/odd_expected.XML"

echo "$passed passed, $failed failed"
test "$failed" -eq 0
