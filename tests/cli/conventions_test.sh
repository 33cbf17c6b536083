#!/usr/bin/env bash
# The tool as people expect a Unix tool to behave: one way to give options,
# output that fails loudly, warnings before a wrong file name, failures that
# say how to go on, "-" as standard input, and a terminal that no value can
# take over. Arguments: the tool, the bash completion file.
set -uo pipefail
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
tool_test_setup "$1"
completion="$(realpath "$2")"
mkdir -p "$work/dir"
good=(--name A --code C --period 2026-11)

# ---- One parser: the same rules for every command ------------------------------
# arguments (| separated, EMPTY an empty one) @ exit code @ the first line of standard error
while IFS='@' read -r args want_code want_err; do
  IFS='|' read -r -a argv <<<"$args"
  argv=("${argv[@]//SAMPLE/$sample}")
  argv=("${argv[@]//OUT/$work/dir}")
  argv=("${argv[@]/#EMPTY/}")
  run "${argv[@]}"
  check "$args: exit $want_code" test "$code" -eq "$want_code"
  check "$args: says \"$want_err\"" test "$(head -n 1 "$work/err")" = "$want_err"
done <<'TABLE'
export|SAMPLE|-o|OUT|--name|A|--code|C|--period|2026-11@0@
export|SAMPLE|-oOUT|--name=A|--code=C|--period=2026-11@0@
export|SAMPLE|--out=OUT|--name|A|--code|C|--period|2026-11|--dry-run@0@
export|SAMPLE|-o@2@sbrep export: -o needs a value
export|SAMPLE|--out=@2@sbrep export: --out needs a non-empty value
export|SAMPLE|--force@2@sbrep export: unknown option --force
export|SAMPLE|-x@2@sbrep export: unknown option -x
export|SAMPLE|--dry-run=yes@2@sbrep export: --dry-run takes no value
export|SAMPLE|--out|OUT|extra@2@sbrep export: more than one SOURCE
export|--out|OUT@2@sbrep export: SOURCE is missing
export|--|--out@2@sbrep export: --out DIR is needed when standard input is not a terminal
check|--|--json@2@sbrep check: cannot open "--json": No such file or directory
check|SAMPLE|--json=1@2@sbrep check: --json takes no value
check|SAMPLE|--jsno@2@sbrep check: unknown option --jsno (did you mean --json?)
check|SAMPLE|-h@0@
show|SAMPLE|--statement=@2@sbrep show: --statement needs a non-empty value
show|SAMPLE|--statement|cash@2@sbrep show: --statement takes balance|income, not cash
show|SAMPLE|-s|income@2@sbrep show: unknown option -s
reg|put|k|n|v|--registry|EMPTY@2@sbrep reg: --registry needs a non-empty value
reg|put|k|n|v|--registry=@2@sbrep reg: --registry needs a non-empty value
reg|put|k|n|v|--product=Foo@0@
reg|get|k|n|--product=Foo@0@
reg|put|k|neg|-12|--integer@0@
reg|get|k|--|--integer@1@sbrep reg: no value "--integer" in HKEY_LOCAL_MACHINE\SOFTWARE\Orvantis\Quillmark\k
reg|gett|k|n@2@sbrep reg: unknown action gett (did you mean get?)
reg|frob|k@2@sbrep reg: unknown action frob (get, put, delete or names)
frobnicate@2@sbrep: unknown command frobnicate
exprot@2@sbrep: unknown command exprot (did you mean export?)
TABLE
run reg get k neg --integer
check "a negative number is a value, not an option" test "$(cat "$work/out")" = "-12"
run reg get k n --product Foo
check "--product=Foo and --product Foo are the same" test "$(cat "$work/out")" = "v"
for command in export check show reg; do
  run help "$command"
  cp "$work/out" "$work/help"
  run "$command" --help
  check "help $command is $command --help" cmp -s "$work/out" "$work/help"
done

# ---- Output that does not arrive is a failure -----------------------------------
for args in "--help" "--version" "show $sample" "check $sample --json" "check $sample" \
  "export --help" "reg names k" "export $sample --out $work/dir ${good[*]} --dry-run"; do
  # shellcheck disable=SC2086
  "$tool" $args >/dev/full 2>"$work/err"
  code=$?
  check "$args to /dev/full: exit 1" test "$code" -eq 1
  check "$args to /dev/full: says why" \
    grep -qxF "sbrep: cannot write to standard output: No space left on device" "$work/err"
done
"$tool" show "$sample" 2>/dev/full >/dev/null --statement cash
check "a usage error that cannot be told still fails" test $? -eq 2 -o $? -eq 1
"$tool" export "$work/none.xml" --out "$work/dir" 2>/dev/full
check "standard error on /dev/full: exit 1" test $? -eq 1
# A reader that stops early is no failure of the tool's.
"$tool" show "$sample" | head -n 1 >/dev/null
check "a closed pipe ends show quietly" test "${PIPESTATUS[0]}" -ne 1

# ---- Warnings before the file is written ----------------------------------------
rm -f "$SBREP_REGISTRY"
run export "$sample" --out "$work/dir" --name A --code C
check "period from the clock: exported" test "$code" -eq 0
check "period from the clock: said, with how to set it" grep -qF \
  "sbrep export: warning: 系统参数\\所属月份 is not in the settings (settings store $SBREP_REGISTRY): the clock gives $(date +%-m) (give --period YYYY-MM, or set it with: sbrep reg put 系统参数 所属月份 $(date +%-m) --integer)" \
  "$work/err"
"$tool" reg put 系统参数 所属年度 2026 --integer
"$tool" reg put 系统参数 所属月份 5
run export "$sample" --out "$work/dir" --name A --code C
check "a month stored as text: said" grep -qF \
  "sbrep export: warning: 系统参数\\所属月份 in the settings (settings store $SBREP_REGISTRY) is the text \"5\", not an integer (set it with: sbrep reg put 系统参数 所属月份 5 --integer)" \
  "$work/err"
for month in 13 0; do
  "$tool" reg put 系统参数 所属月份 $month --integer
  rm -rf "$work/dir" && mkdir "$work/dir"
  run export "$sample" --out "$work/dir" --name A --code C
  check "stored month $month: exit 1" test "$code" -eq 1
  check "stored month $month: says what was found" grep -qF "is $month, which is no month from 1 to 12" "$work/err"
  check "stored month $month: nothing written" test -z "$(ls -A "$work/dir")"
done
"$tool" reg put 系统参数 所属月份 10 --integer
run export "$sample" --out "$work/dir" --name A --code C
check "period and report date differ: both named, --period suggested" grep -qxF \
  "sbrep export: warning: the tax period 2026-10 is not the month of the income statement's report date 2026-11-30 (give --period 2026-11 if that month is meant)" \
  "$work/err"
check "period and report date differ: still exported" test "$code" -eq 0
for blank in "" "   "; do
  run export "$sample" --out "$work/dir" --name A --code "$blank" --period 2026-11
  check "code \"$blank\": warned" grep -qxF \
    "sbrep export: warning: the taxpayer code \"$blank\" is empty or blank: the file is named YDCWBB_${blank}_202611.XML" \
    "$work/err"
done
run export "$sample" --out "$work/dir" --name A --code C --period 2026-11
check "nothing doubtful: no warning" test ! -s "$work/err"

# ---- The dry run -----------------------------------------------------------------
rm -rf "$work/dir" && mkdir "$work/dir"
"$tool" reg put 税卡 纳税人识别号 STORED
run export "$sample" --out "$work/dir" --name A --period 2026-11 -n
check "dry run: exit 0" test "$code" -eq 0
check "dry run: the path and where each value came from" test "$(cat "$work/out")" = \
  "would write: $work/dir/YDCWBB_STORED_202611.XML
纳税人名称: A (option --name)
纳税人识别号: STORED (settings (settings store $SBREP_REGISTRY))
所属年度: 2026 (option --period)
所属月份: 11 (option --period)
命名空间: http://schemas.accounting.org.cn (the default)
dry run: nothing was written"
check "dry run: nothing written" test -z "$(ls -A "$work/dir")"
"$tool" reg put 系统参数 所属月份 13 --integer
run export "$sample" --out "$work/dir" --name A -n
check "dry run of an export that would fail: exit 1" test "$code" -eq 1

# ---- A file kept, and failures said in the user's words ----------------------------
printf 'kept' >"$work/dir/YDCWBB_C_202611.XML"
run export "$sample" --out "$work/dir" --name A --code C --period 2026-11 --no-clobber
check "--no-clobber with the file there: exit 1" test "$code" -eq 1
check "--no-clobber: names the file" grep -qF "$work/dir/YDCWBB_C_202611.XML" "$work/err"
check "--no-clobber: the file is kept" test "$(cat "$work/dir/YDCWBB_C_202611.XML")" = kept
failures=(  # source | code | the reason line
  "$root/tests/fixtures/check/both_faulty.xml|C|sbrep export: the element \"SB_SYB\" is missing"
  "$sample|BAD/X|sbrep export: the taxpayer code \"BAD/X\" holds characters a file name cannot have"
)
for c in "${failures[@]}"; do
  IFS='|' read -r source given want <<<"$c"
  run export "$source" --out "$work/dir" --name A --code "$given" --period 2026-11
  check "export failure in English: $want" test "$(sed -n 2p "$work/err")" = "$want"
done

# ---- Failures that say how to go on -----------------------------------------------
rm -f "$SBREP_REGISTRY"
run export "$sample" --out "$work/dir" --name A --period 2026-11
check "no code: every line has the prefix" bash -c "! grep -qv '^sbrep export: ' '$work/err'"
check "no code: the option, the reg put line and the store" grep -qxF \
  "sbrep export: no taxpayer code: give --code CODE, or set it with: sbrep reg put 税卡 纳税人识别号 CODE (settings store $SBREP_REGISTRY)" \
  "$work/err"
run export "$sample" --out "$work/dir" "${good[@]}" --registry "$work/typo.db"
check "--registry naming no file: exit 1" test "$code" -eq 1
check "--registry naming no file: says so" \
  grep -qxF "sbrep export: the settings store \"$work/typo.db\" does not exist" "$work/err"
run export "$sample" --out "$work/dir" "${good[@]}" --registry "$work"
check "--registry naming a folder: says so" \
  grep -qxF "sbrep export: the settings store \"$work\" is not a regular file" "$work/err"
printf 'Left=10,Top=20\n' >"$work/foreign.db"
run export "$sample" --out "$work/dir" "${good[@]}" --registry "$work/foreign.db"
check "--registry naming no store: says so" grep -qxF \
  "sbrep export: the settings store \"$work/foreign.db\" cannot be read as one (another program's file, damaged, or locked)" \
  "$work/err"
mkfifo "$work/fifo"
while IFS='|' read -r command path want_code want; do
  run "$command" "$path"
  check "$command $path: exit $want_code" test "$code" -eq "$want_code"
  check "$command $path: names what it is" grep -qF "$want" "$work/err"
done <<TABLE
check|$work/none.xml|2|sbrep check: cannot open "$work/none.xml": No such file or directory
check|$work|2|sbrep check: "$work" is not a regular file
check|$work/fifo|2|sbrep check: "$work/fifo" is not a regular file
show|$work|1|sbrep show: "$work" is not a regular file
TABLE
run export "$work" --out "$work/dir" "${good[@]}"
check "export of a folder: the prefix and the reason" \
  grep -qxF "sbrep export: \"$work\" is not a regular file" "$work/err"

# ---- "-" is standard input ---------------------------------------------------------
rm -rf "$work/dir" && mkdir "$work/dir"
"$tool" export - --out "$work/dir" "${good[@]}" <"$sample" >"$work/stdout" 2>&1
check "export -: exit 0" test $? -eq 0
mv "$work/dir/YDCWBB_C_202611.XML" "$work/from_stdin.XML"
"$tool" export "$sample" --out "$work/dir" "${good[@]}" >/dev/null 2>&1
check "export -: the same file as from the path" \
  cmp -s "$work/dir/YDCWBB_C_202611.XML" "$work/from_stdin.XML"
rm "$work/dir/YDCWBB_C_202611.XML"
cat "$sample" | "$tool" show - >"$work/stdout" 2>&1
check "show - from a pipe: the tables" cmp -s "$work/stdout" "$root/tests/fixtures/statements/sample_show.txt"
"$tool" check - <"$root/tests/fixtures/check/both_faulty.xml" >"$work/stdout" 2>&1
check "check -: the report names standard input" \
  grep -qxF 'The filing data "standard input" has faults and cannot be exported' "$work/stdout"
"$tool" check - --json <"$sample" >"$work/stdout"
check "check - --json: the source as given" grep -qF '"source":"-","passed":true' "$work/stdout"
printf '<?xml version="1.0"?>\n<DZSBB>' | "$tool" check - >"$work/stdout" 2>&1
check "check -: a load error names standard input, not a temporary file" \
  bash -c "grep -qF 'the source \"standard input\" is not well-formed' '$work/stdout' && ! grep -q sbrep-stdin '$work/stdout'"
head -c 2097153 /dev/zero | "$tool" check - >"$work/stdout" 2>&1
check "check - over the size limit: refused" \
  grep -qxF "sbrep check: standard input holds more than 2097152 bytes, the limit of a filing-data source" "$work/stdout"
check "no temporary file is left" bash -c "! ls '${TMPDIR:-/tmp}' | grep -q '^sbrep-stdin-'"

# ---- --no-clobber ---------------------------------------------------------------------
printf 'old' >"$work/dir/YDCWBB_C_202611.XML"
run export "$sample" --out "$work/dir" "${good[@]}" --no-clobber
check "--no-clobber on an existing file: exit 1" test "$code" -eq 1
check "--no-clobber: says so" grep -qxF \
  "sbrep export: \"$work/dir/YDCWBB_C_202611.XML\" exists and --no-clobber leaves it alone" "$work/err"
check "--no-clobber: the file is left alone" test "$(cat "$work/dir/YDCWBB_C_202611.XML")" = old
rm "$work/dir/YDCWBB_C_202611.XML"
run export "$sample" --out "$work/dir" "${good[@]}" --no-clobber
check "--no-clobber without a file: written" test "$code" -eq 0 -a -s "$work/dir/YDCWBB_C_202611.XML"

# ---- --version ------------------------------------------------------------------------
run --version
check "--version: a copyright and a licence line" \
  bash -c "sed -n 2p '$work/out' | grep -q '^Copyright (C) [0-9]* ' && sed -n 3p '$work/out' | grep -q '^Licence: '"

# ---- show on any terminal --------------------------------------------------------------
# Bidirectional controls and other format characters are shown, not obeyed; a
# wide emoji takes two columns, so the amounts stay aligned.
sed -e 's|<HC>1</HC>|<HC>1\&#x202E;x\&#x2066;y\&#xAD;</HC>|' \
  -e '0,/<XMMC>[^<]*<\/XMMC>/s|<XMMC>[^<]*</XMMC>|<XMMC>\&#x1F680;\&#x1FA90;</XMMC>|' \
  "$sample" >"$work/hostile.xml"
run show "$work/hostile.xml" --statement income
check "format characters are not passed to the terminal" \
  bash -c "! grep -qP '[\x{202A}-\x{202E}\x{2066}-\x{2069}\x{AD}]' '$work/out'"
check "format characters are shown as U+FFFD" grep -qF "1�x�y�" "$work/out"
if command -v python3 >/dev/null; then
  check "rows with wide emoji stay aligned" python3 - "$work/out" <<'PY'
import sys, unicodedata
def width(s):
    return sum(2 if unicodedata.east_asian_width(c) in "WF" else 0 if unicodedata.combining(c) else 1 for c in s)
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
rows = [l for l in lines[3:19] if l]
ends = {width(l) for l in rows}
assert len(ends) == 1, ends
PY
fi
run show "$sample" --statement $'\e[2J'
check "a usage error does not pass an argument's control characters on" \
  bash -c "! grep -q $'\x1b' '$work/err' && grep -qF 'not �[2J' '$work/err'"
run check $'\e]0;x\a'
check "an unopenable path is echoed without its control characters" \
  bash -c "! grep -qP '[\x00-\x08\x0b-\x1f]' '$work/err'"

# ---- Chinese locale: the tool's texts and the system's in Chinese -------------------------
LC_ALL=zh_CN.UTF-8 "$tool" check "$work/none.xml" >"$work/stdout" 2>&1
check "Chinese locale: the system's reason in Chinese" \
  grep -qxF "sbrep check: 无法打开“$work/none.xml”：没有那个文件或目录" "$work/stdout"
LC_ALL=zh_CN.UTF-8 "$tool" export "$sample" --out "$work/dir" --name A --period 2026-11 \
  --registry "$work/typo.db" >"$work/stdout" 2>&1
check "Chinese locale: the failure lines in Chinese" test "$(cat "$work/stdout")" = \
  "sbrep export: 没有生成资产负债表、利润表文件！
sbrep export: 设置库“$work/typo.db”不存在"

# ---- English locale: the module's failures in English, from what they are --------------
faulty="$root/tests/fixtures/check/both_faulty.xml"
run check "$faulty"
check "English locale: check names the faults in English" test "$(cat "$work/out")" = \
  "The filing data \"$faulty\" has faults and cannot be exported
Income statement: the element \"SB_SYB\" is missing
Balance sheet: the element \"SB_ZCFZB_JG\" has no child nodes"
run export "$faulty" --out "$work/dir" "${good[@]}"
check "English locale: a failed export without a word of Chinese" \
  bash -c "grep -q 'the element \"SB_SYB\" is missing' '$work/err' && ! grep -qP '\p{Han}' '$work/err'"
run check "$faulty" --json
check "check --json: a stable code beside each fault" \
  bash -c "grep -qF '\"code\":\"missing_element\"' '$work/out' && grep -qF '\"code\":\"no_child_nodes\"' '$work/out'"
printf '<?xml version="1.0"?>\n<DZSBB>' >"$work/cut.xml"
run check "$work/cut.xml" --json
check "check --json: a load error has its code" \
  grep -qF '"load_error_code":"xml_element_unclosed"' "$work/out"

# ---- The platform's failures in the locale's language, the system's reason too ----------
mkdir -p "$work/taken" "$work/taken/YDCWBB_C_202611.XML"
taken="$work/taken/YDCWBB_C_202611.XML"
run export "$sample" --out "$work/taken" "${good[@]}"
check "English locale: a file that cannot be written, the system's reason in English" \
  test "$(cat "$work/err")" = "sbrep export: No balance sheet and income statement file was made.
sbrep export: cannot write the file \"$taken\": Is a directory"
LC_ALL=zh_CN.UTF-8 "$tool" export "$sample" --out "$work/taken" "${good[@]}" >"$work/stdout" 2>&1
check "Chinese locale: a file that cannot be written, the system's reason in Chinese" \
  test "$(cat "$work/stdout")" = "sbrep export: 没有生成资产负债表、利润表文件！
sbrep export: 无法写入文件“$taken”：是一个目录"
printf '<?xml version="1.0"?>\n<DZSBB>\n  <SB_SYB></SB_ZCFZB>\n</DZSBB>\n' >"$work/mismatch.xml"
for locale in C.UTF-8 zh_CN.UTF-8; do
  LC_ALL=$locale "$tool" check "$work/mismatch.xml" >"$work/out.$locale" 2>&1
done
check "English locale: a source that is not well-formed, in English" \
  test "$(sed -n 2p "$work/out.C.UTF-8")" = \
  "the source \"$work/mismatch.xml\" is not well-formed XML: line 3, column 11: the end tag \"</SB_ZCFZB>\" does not match the start tag \"<SB_SYB>\""
check "Chinese locale: the module's text as it stands" \
  test "$(sed -n 2p "$work/out.zh_CN.UTF-8")" = \
  "源文件“$work/mismatch.xml”不是格式正确的XML：第3行第11列：结束标记“</SB_ZCFZB>”与开始标记“<SB_SYB>”不匹配"
printf '<DZSBB a="1" a="2"/>' >"$work/parser.xml"
run check "$work/parser.xml"
check "English locale: the parser's own reason in the module's frame" \
  test "$(sed -n 2p "$work/out")" = \
  "the source \"$work/parser.xml\" is not well-formed XML: line 1, column 14: duplicate attribute"
printf '<!DOCTYPE DZSBB><DZSBB/>' >"$work/doctype.xml"
run check "$work/doctype.xml" --json
check "check --json: a platform failure's own code, the module's text beside it" \
  grep -qF '"load_error":"源文件“'"$work"'/doctype.xml”含有文档类型定义（DOCTYPE），不予处理","load_error_code":"source_doctype"' "$work/out"
python3 -c "import sqlite3; c = sqlite3.connect('$work/other_program.db'); c.execute('create table t(x)'); c.commit()" 2>/dev/null
run reg get 税卡 纳税人名称 --registry "$work/other_program.db"
check "English locale: another program's database named as such" \
  test "$(cat "$work/err")" = "sbrep reg: the settings store \"$work/other_program.db\" is not this program's (another program's database, or a store of a later version)"
printf 'no database' >"$work/text.db"
run reg get 税卡 纳税人名称 --registry "$work/text.db"
check "English locale: a store that is no database, without SQLite's English or our Chinese" \
  test "$(cat "$work/err")" = "sbrep reg: cannot read the settings store \"$work/text.db\": the file is not a database"
LC_ALL=zh_CN.UTF-8 "$tool" reg get 税卡 纳税人名称 --registry "$work/text.db" >"$work/stdout" 2>&1
check "Chinese locale: a store that is no database, in Chinese" \
  test "$(cat "$work/stdout")" = "sbrep reg: 读取注册表存储“$work/text.db”失败：文件不是数据库"

# ---- Completion: the commands, options and values of the table -------------------------
complete_words() {  # the words bash would offer after "sbrep $*"
  bash -c 'source "$1"; shift; COMP_WORDS=(sbrep "$@"); COMP_CWORD=$(($# )); _sbrep; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$completion" "$@" | sort
}
check "completion: the commands" test "$(complete_words "" | tr '\n' ' ')" = \
  "--help --version check export help reg show "
for command in export check show reg; do
  from_help=$("$tool" "$command" --help | grep -oE -- '(^| )--?[a-z][a-z-]*' | tr -d ' ' | sort -u)
  check "completion: the options of $command as --help lists them" \
    test "$(complete_words "$command" -)" = "$from_help"
done
check "completion: the values of --statement" \
  test "$(complete_words show x --statement "" | tr '\n' ' ')" = "balance income "

echo "$passed passed, $failed failed"
test "$failed" -eq 0
