#!/usr/bin/env bash
# Runs the Windows test host and the Windows platform tests under Wine.
#
#   tests/wine/run.sh <windows build folder> [gtest arguments...]
#
# The build folder holds sbrep.dll, sbrep_wine_host_tests.exe and
# sbrep_wine_platform_tests.exe (the `windows` preset: build/windows). Extra
# arguments go to both test programs (e.g. --gtest_filter=EntryTest.*).
# Last, the hostile corpus (tests/hostile) runs through sbrep.dll in one host
# process; with SBREP_NATIVE_TOOL set to the native sbrep its outcomes are
# compared with the native tool's.
#
# Every run gets a throw-away Wine prefix (32-bit, Simplified Chinese locale, so
# GetACP() == 936) and a private Xvfb display; both are removed at exit. Wine's
# background processes keep inherited pipes open, so every Wine command writes
# to files and the output is shown afterwards. Exit status: 0 when both programs
# passed, 1 otherwise (2: wrong use or a missing build).
set -uo pipefail

# Seconds allowed for each step; the whole run normally takes well under a minute.
readonly kBootTimeout=${SBREP_WINE_BOOT_TIMEOUT:-180}
readonly kTestTimeout=${SBREP_WINE_TEST_TIMEOUT:-300}  # each program; CTest allows 900 in all
readonly kDrive=r:

die() {
  echo "run.sh: $*" >&2
  exit 2
}

[[ $# -ge 1 ]] || die "usage: run.sh <windows build folder> [gtest arguments...]"
build=$1
shift
[[ -d $build ]] || die "no windows build at '$build' (cmake --preset windows && cmake --build --preset windows)"
build=$(realpath "$build")
for file in sbrep.dll sbrep.exe sbrep_wine_host_tests.exe sbrep_wine_platform_tests.exe c_api_test.exe \
  export_call_test.exe; do
  [[ -f $build/$file ]] || die "$build/$file is missing: build the windows preset first"
done
for tool in wine wineboot wineserver Xvfb timeout python3; do
  command -v "$tool" >/dev/null || die "$tool not found (packages wine, wine32, xvfb)"
done
here=$(dirname "$(realpath "$0")")
fixtures=$(realpath "$here/../fixtures")

work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-wine.XXXXXX") || die "mktemp failed"
logs=$work/logs
mkdir -p "$logs" "$work/run" "$work/drive"
xvfb_pid=

# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  set +e
  # Only our own prefix's server: never one of a WINEPREFIX the caller had set.
  if [[ -d $work/prefix ]]; then
    WINEPREFIX=$work/prefix timeout 30 wineserver -k >/dev/null 2>&1
    WINEPREFIX=$work/prefix timeout 30 wineserver -w >/dev/null 2>&1
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  chattr -i "$work/drive/refusing" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

show_log() {  # title file
  if [[ -s $2 ]]; then
    echo "---- $1 ----"
    cat "$2"
  fi
}

fail_setup() {  # message log...
  echo "run.sh: $1" >&2
  shift
  for log in "$@"; do show_log "$(basename "$log")" "$log" >&2; done
  exit 1
}

# ---- Locale: zh_CN.UTF-8 on the Linux side, else Wine garbles Chinese names ----
if ! locale -a 2>/dev/null | grep -qiE '^zh_CN\.utf-?8$'; then
  # No root needed: a private locale folder, kept in the build folder for later runs.
  locale_dir=$build/wine-locale
  if [[ ! -d $locale_dir/zh_CN.UTF-8 ]]; then
    mkdir -p "$locale_dir"
    localedef -c -i zh_CN -f UTF-8 "$locale_dir/zh_CN.UTF-8" >"$logs/localedef.log" 2>&1
    [[ -d $locale_dir/zh_CN.UTF-8 ]] ||
      fail_setup "could not generate the zh_CN.UTF-8 locale (package locales)" "$logs/localedef.log"
  fi
  export LOCPATH=$locale_dir
fi
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8

export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset WINESERVER WINELOADER

# ---- A private X display: Xvfb picks a free number itself and reports it ----
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 200; i++)); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
[[ -s $work/display ]] || fail_setup "Xvfb did not start" "$logs/xvfb.log"
display=$(tr -dc '0-9' <"$work/display")
export DISPLAY=:$display

# ---- The prefix, booted inside that display ----
started=$SECONDS
timeout -k 10 "$kBootTimeout" wineboot -i >"$logs/wineboot.log" 2>&1 ||
  fail_setup "wineboot -i failed or timed out" "$logs/wineboot.log"
# No window manager on Xvfb: unmanaged windows close at once instead of after
# ~2 s. No crash dialog: winedbg writes the backtrace of a crashing test program
# to its standard error and ends it, instead of waiting for a click.
cat >"$work/settings.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
timeout -k 10 60 wine regedit /S "Z:${work//\//\\}\\settings.reg" >"$logs/regedit.log" 2>&1 ||
  fail_setup "importing the prefix settings failed" "$logs/regedit.log"
# The folder dialog sees only drives that exist when the server starts: stop the
# server, map the drive, and let the tests start a fresh one.
timeout -k 10 60 wineboot -s >>"$logs/wineboot.log" 2>&1
timeout -k 10 60 wineserver -w >>"$logs/wineboot.log" 2>&1 ||
  fail_setup "the wineserver did not stop" "$logs/wineboot.log"
ln -s "$work/drive" "$WINEPREFIX/dosdevices/$kDrive"
echo "run.sh: Wine prefix ready in $((SECONDS - started)) s (display $DISPLAY)"

# What the tests need to know about their surroundings, as Windows paths.
export SBREP_FIXTURES="Z:${fixtures//\//\\}"
export SBREP_WINE_DRIVE=${kDrive^^}
# A folder that refuses new files while the file in it may be written: an
# immutable folder (chattr +i needs root and a file system that has the flag;
# without it the test that uses the folder is skipped).
mkdir -p "$work/drive/refusing"
printf 'the old content, longer than the new' >"$work/drive/refusing/YDCWBB_1_20247.XML"
if chattr +i "$work/drive/refusing" 2>/dev/null; then
  export SBREP_REFUSING_FOLDER="${kDrive^^}\\refusing"
fi

status=0
run_tests() {  # name exe args...
  local name=$1 exe=$2
  shift 2
  local started=$SECONDS rc=0
  (cd "$work/run" && timeout -k 10 "$kTestTimeout" wine "$exe" "$@" \
    >"$logs/$name.out" 2>"$logs/$name.err") || rc=$?
  echo "==== $name ($((SECONDS - started)) s, exit status $rc) ===="
  show_log "$name: output" "$logs/$name.out"
  if [[ $rc -ne 0 ]]; then
    show_log "$name: Wine's standard error" "$logs/$name.err"
    [[ $rc -eq 124 || $rc -eq 137 ]] && echo "run.sh: $name timed out after $kTestTimeout s"
    status=1
  fi
}

run_tests sbrep_wine_host_tests "$build/sbrep_wine_host_tests.exe" "$@"
run_tests sbrep_wine_platform_tests "$build/sbrep_wine_platform_tests.exe" "$@"

# ---- The tool, as a user at a Windows console runs it: the same bytes as natively ----
samples=$(realpath "$here/../../samples")
mkdir -p "$work/drive/tool"
rc=0
(cd "$work/run" && timeout -k 10 120 wine "$build/sbrep.exe" export \
  "Z:${samples//\//\\}\\sample_filing.xml" --out 'R:\tool' --name '华信商贸有限公司 & <测试>' \
  --code 91310105MA1FL2B63K --period 2026-11 --namespace-base http://schemas.accounting.org.cn \
  >"$logs/tool.out" 2>"$logs/tool.err") || rc=$?
tool_file=$work/drive/tool/YDCWBB_91310105MA1FL2B63K_202611.XML
# Redirected output is narrow text in the console's code page (936).
tool_said=$(iconv -f GBK -t UTF-8 "$logs/tool.out" 2>/dev/null | tr -d '\r')
if [[ $rc -eq 0 ]] && cmp -s "$tool_file" "$fixtures/statements/sample_expected.XML" &&
  [[ $tool_said == "成功生成文件在：R:\tool\YDCWBB_91310105MA1FL2B63K_202611.XML" ]]; then
  echo "==== sbrep.exe export: written, same bytes as the expected file ===="
else
  echo "==== sbrep.exe export FAILED (exit status $rc) ===="
  echo "said: $tool_said"
  show_log "sbrep.exe: standard error" "$logs/tool.err"
  status=1
fi

# ---- The tool's own messages: Chinese under this prefix's Chinese locale ----
rc=0
(cd "$work/run" && timeout -k 10 60 wine "$build/sbrep.exe" export x --ou y \
  >"$logs/tool-usage.out" 2>"$logs/tool-usage.err") || rc=$?
usage_said=$(iconv -f GBK -t UTF-8 "$logs/tool-usage.err" 2>/dev/null | tr -d '\r')
help_rc=0
(cd "$work/run" && timeout -k 10 60 wine "$build/sbrep.exe" reg --help \
  >"$logs/tool-help.out" 2>"$logs/tool-help.err") || help_rc=$?
help_said=$(iconv -f GBK -t UTF-8 "$logs/tool-help.out" 2>/dev/null | tr -d '\r')
if [[ $rc -eq 2 && $usage_said == *"未知选项 --ou（是否要用 --out？）"* && $help_rc -eq 0 &&
  $help_said == "用法：sbrep reg get"* ]]; then
  echo "==== sbrep.exe: usage in Chinese, the nearest option named, reg --help on standard output ===="
else
  echo "==== sbrep.exe usage FAILED (exit status $rc, reg --help $help_rc) ===="
  echo "said: $usage_said"
  echo "help: $help_said"
  status=1
fi

# ---- A C program linked against the import library, as an integrator builds one ----
mkdir -p "$work/drive/ctest"
rc=0
(cd "$work/run" && timeout -k 10 120 wine "$build/c_api_test.exe" \
  "Z:${samples//\//\\}\\sample_filing.xml" "$SBREP_FIXTURES\\statements\\sample_expected.XML" \
  'R:\ctest' >"$logs/c_api_test.out" 2>"$logs/c_api_test.err") || rc=$?
echo "==== c_api_test.exe (exit status $rc) ===="
show_log "c_api_test: output" "$logs/c_api_test.out"
if [[ $rc -ne 0 ]]; then
  show_log "c_api_test: standard error" "$logs/c_api_test.err"
  status=1
fi

# ---- The unattended export from C: no dialog, no message box, nothing printed ----
# A dialog would wait for ever: the timeout ends the run and the check fails.
mkdir -p "$work/drive/unattended"
rc=0
(cd "$work/run" && timeout -k 10 120 wine "$build/export_call_test.exe" \
  "Z:${samples//\//\\}\\sample_filing.xml" "$SBREP_FIXTURES\\statements\\sample_expected.XML" \
  'R:\unattended' >"$logs/export_call_test.out" 2>"$logs/export_call_test.err") || rc=$?
if [[ $rc -eq 0 && ! -s $logs/export_call_test.out ]]; then
  echo "==== export_call_test.exe: passed, nothing printed ===="
else
  echo "==== export_call_test.exe FAILED (exit status $rc) ===="
  show_log "export_call_test: output" "$logs/export_call_test.out"
  show_log "export_call_test: standard error" "$logs/export_call_test.err"
  status=1
fi

# ---- sbrep.exe check and show: the same reports and tables as natively ----
tool_run() {  # name command args...: runs sbrep.exe command args; leaves its exit status in tool_rc
  local name=$1
  shift
  tool_rc=0
  (cd "$work/run" && timeout -k 10 120 wine "$build/sbrep.exe" "$@" \
    >"$logs/$name.out" 2>"$logs/$name.err") || tool_rc=$?
}
tool_expect() {  # name want_rc encoding expected_file: compares what the run printed
  local name=$1 want_rc=$2 encoding=$3 expected=$4 said
  said=$(iconv -f "$encoding" -t UTF-8 "$logs/$name.out" 2>/dev/null | tr -d '\r')
  if [[ $tool_rc -eq $want_rc && $said == "$(cat "$expected")" ]]; then
    echo "==== sbrep.exe $name: as expected ===="
  else
    echo "==== sbrep.exe $name FAILED (exit status $tool_rc, expected $want_rc) ===="
    diff <(cat "$expected") <(printf '%s\n' "$said")
    show_log "sbrep.exe $name: standard error" "$logs/$name.err"
    status=1
  fi
}
sample_win="Z:${samples//\//\\}\\sample_filing.xml"
faulty_win="${SBREP_FIXTURES}\\check\\both_faulty.xml"
printf '%s\n' "申报数据“${sample_win}”无误，可以导出" "利润表：16行，补充资料：6行，报告日：2026-11-30" \
  "资产负债表：64项，报告日：2026-11-30" "利润表：会企02表的表内勾稽关系相符" \
  "资产负债表：会企01表的表内勾稽关系相符" >"$work/check_sample.txt"
printf '%s\n' "申报数据“${faulty_win}”有错误，不能导出" "利润表：缺少元素“SB_SYB”" \
  "资产负债表：元素“SB_ZCFZB_JG”没有子节点" >"$work/check_faulty.txt"
json_source=${faulty_win//\\/\\\\}
printf '%s\n' '{"source":"'"$json_source"'","passed":false,"load_error":null,"income_statement":{"error":"缺少元素“SB_SYB”","code":"missing_element"},"balance_sheet":{"error":"元素“SB_ZCFZB_JG”没有子节点","code":"no_child_nodes"}}' \
  >"$work/check_faulty.json"
tool_run check check "$sample_win"
tool_expect check 0 GBK "$work/check_sample.txt"
tool_run check-faulty check "$faulty_win"
tool_expect check-faulty 1 GBK "$work/check_faulty.txt"
# JSON is UTF-8 whatever the console's code page.
tool_run check-json check "$faulty_win" --json
tool_expect check-json 1 UTF-8 "$work/check_faulty.json"
# The statements' arithmetic in exact decimals: a total one cent off, and an
# amount longer than any machine integer, named as natively.
long_one="1$(printf '%030d' 0)"
sed -e 's|<QMS>816785.63</QMS>|<QMS>816785.64</QMS>|' \
  -e "/<HC>2<\/HC>/s|<NCS>0.00</NCS>|<NCS>$long_one.00</NCS>|" "$samples/sample_filing.xml" \
  >"$work/arithmetic.xml"
arithmetic_win="Z:${work//\//\\}\\arithmetic.xml"
line31="1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24"
printf '%s\n' "申报数据“${arithmetic_win}”可以导出，但表内勾稽关系有警告" \
  "利润表：16行，补充资料：6行，报告日：2026-11-30" "资产负债表：64项，报告日：2026-11-30" \
  "利润表：会企02表的表内勾稽关系相符" "资产负债表：会企01表的表内勾稽关系有以下警告：" \
  "  第31行 流动资产合计，年初数：填列630439.07，按${line31}计算为${long_one:0:25}630439.07，差额-${long_one}.00" \
  "  第31行 流动资产合计，期末数：填列816785.64，按${line31}计算为816785.63，差额0.01" \
  "  第67行 资产总计，期末数：填列1018170.63，按31 + 38 + 50 + 60 + 61计算为1018170.64，差额-0.01" \
  >"$work/check_arithmetic.txt"
tool_run check-arithmetic check "$arithmetic_win"
tool_expect check-arithmetic 0 GBK "$work/check_arithmetic.txt"
tool_run check-arithmetic-strict check "$arithmetic_win" --strict
tool_expect check-arithmetic-strict 1 GBK "$work/check_arithmetic.txt"
# show marks the failing lines as the native tool does.
tool_run show-arithmetic show "$arithmetic_win" --statement balance
shown_marks=$(iconv -f GBK -t UTF-8 "$logs/show-arithmetic.out" 2>/dev/null | tr -d '\r')
native_marks=$shown_marks
if [[ -n ${SBREP_NATIVE_TOOL:-} ]]; then
  native_marks=$("$SBREP_NATIVE_TOOL" show "$work/arithmetic.xml" --statement balance)
fi
if [[ $tool_rc -eq 0 && $shown_marks == "$native_marks" && $(grep -c '≠' <<<"$shown_marks") -eq 2 &&
  $shown_marks == *"期末数 ≠ 816785.63"* && $shown_marks == *"期末数 ≠ 1018170.64"* ]]; then
  echo "==== sbrep.exe show-arithmetic: the failing lines marked as natively ===="
else
  echo "==== sbrep.exe show-arithmetic FAILED (exit status $tool_rc) ===="
  diff <(printf '%s\n' "$native_marks") <(printf '%s\n' "$shown_marks")
  status=1
fi
tool_run show show "$sample_win"
tool_expect show 0 GBK "$fixtures/statements/sample_show.txt"
tool_run show-exported show 'R:\tool\YDCWBB_91310105MA1FL2B63K_202611.XML'
tool_expect show-exported 0 GBK "$fixtures/statements/sample_show.txt"
# A line break or a C1 control character (CSI) in a value stays inside its row.
sed 's|<HC>1</HC>|<HC>1\&#10;\&#x9B;2J</HC>|' "$samples/sample_filing.xml" >"$work/hostile.xml"
tool_run show-hostile show "Z:${work//\//\\}\\hostile.xml"
hostile_lines=$(tr -d '\r' <"$logs/show-hostile.out" | wc -l)
if [[ $tool_rc -eq 0 && $hostile_lines -eq $(wc -l <"$fixtures/statements/sample_show.txt") ]]; then
  echo "==== sbrep.exe show-hostile: control characters kept inside their rows ===="
else
  echo "==== sbrep.exe show-hostile FAILED (exit status $tool_rc, $hostile_lines lines) ===="
  show_log "sbrep.exe show-hostile: standard error" "$logs/show-hostile.err"
  status=1
fi

# Hostile values through sbrep.exe: the export read back with Python's XML
# reader gives every value of the source, and show shows the same tables for both.
python3 "$here/../hostile/roundtrip.py" make "$samples/sample_filing.xml" "$work/drive/roundtrip.xml"
mkdir -p "$work/drive/roundtrip"
tool_run roundtrip export 'R:\roundtrip.xml' --out 'R:\roundtrip' --name "$(python3 "$here/../hostile/roundtrip.py" name)" \
  --code 1 --period 2026-11
roundtrip_rc=$tool_rc
rc=0
python3 "$here/../hostile/roundtrip.py" check "$work/drive/roundtrip.xml" \
  "$work/drive/roundtrip/YDCWBB_1_202611.XML" "$(python3 "$here/../hostile/roundtrip.py" name)" \
  >"$logs/roundtrip-check.out" 2>&1 || rc=$?
tool_run roundtrip-show-source show 'R:\roundtrip.xml'
show_source_rc=$tool_rc
tool_run roundtrip-show-export show 'R:\roundtrip\YDCWBB_1_202611.XML'
if [[ $roundtrip_rc -eq 0 && $rc -eq 0 && $show_source_rc -eq 0 && $tool_rc -eq 0 ]] &&
  cmp -s "$logs/roundtrip-show-source.out" "$logs/roundtrip-show-export.out"; then
  echo "==== sbrep.exe round trip: every hostile value back, the same tables shown ===="
else
  echo "==== sbrep.exe round trip FAILED (export $roundtrip_rc, check $rc, show $show_source_rc/$tool_rc) ===="
  show_log "round trip check" "$logs/roundtrip-check.out"
  show_log "sbrep.exe export: standard error" "$logs/roundtrip.err"
  status=1
fi

# The conventions of check and show: their usage on standard output, the
# nearest option and a refused argument, all in Chinese under this locale.
tool_run show-help show --help
help_said=$(iconv -f GBK -t UTF-8 "$logs/show-help.out" 2>/dev/null | tr -d '\r')
tool_run check-mistyped check "$sample_win" --jsn
mistyped_said=$(iconv -f GBK -t UTF-8 "$logs/check-mistyped.err" 2>/dev/null | tr -d '\r')
mistyped_rc=$tool_rc
# U+1F600 has no place in code page 936: the argument is refused, not turned into '?'.
tool_run check-unheld check "Z:\\x"$'\U0001F600'".xml"
unheld_said=$(iconv -f GBK -t UTF-8 "$logs/check-unheld.err" 2>/dev/null | tr -d '\r')
if [[ $help_said == "用法：sbrep show FILE [--statement balance|income]"* && ! -s $logs/show-help.err &&
  $mistyped_rc -eq 2 && $mistyped_said == "sbrep check: 未知选项 --jsn（是否要用 --json？）"* &&
  $tool_rc -eq 2 && $unheld_said == "sbrep: 参数 2 “Z:\x"*".xml” 无法用 ANSI 代码页表示" ]]; then
  echo "==== sbrep.exe check and show: usage, nearest option and a refused argument in Chinese ===="
else
  echo "==== sbrep.exe check and show conventions FAILED (check --jsn $mistyped_rc, the argument $tool_rc) ===="
  echo "show --help: $help_said"
  echo "check --jsn: $mistyped_said"
  echo "argument: $unheld_said"
  status=1
fi

# The tool's conventions on Windows: the one option parser, output that does
# not arrive, standard input, the dry run, --no-clobber and the warnings.
# name | exit status | a line that standard output and standard error hold (GBK) | arguments
mkdir -p "$work/drive/conv"
printf 'old' >"$work/drive/conv/YDCWBB_KEEP_202611.XML"
conventions_ok=1
while IFS='@' read -r name want_rc want args; do
  IFS='|' read -r -a argv <<<"$args"
  argv=("${argv[@]//SAMPLE/$sample_win}")
  argv=("${argv[@]/#EMPTY/}")
  tool_run "conv-$name" "${argv[@]}"
  said=$(cat "$logs/conv-$name.out" "$logs/conv-$name.err" | iconv -f GBK -t UTF-8 2>/dev/null | tr -d '\r')
  if [[ $tool_rc -ne $want_rc || $said != *"$want"* ]]; then
    echo "==== sbrep.exe conventions: $name FAILED (exit status $tool_rc, expected $want_rc) ===="
    printf '%s\n' "$said" | head -n 5
    conventions_ok=0
  fi
done <<TABLE
equals@0@将要生成：R:\conv\YDCWBB_DRY_202611.XML@export|SAMPLE|--out=R:\conv|--name=A|--code=DRY|--period=2026-11|-n
short@2@sbrep export: -o 需要一个值@export|SAMPLE|-o
end-of-options@2@sbrep check: 无法打开“--json”@check|--|--json
no-hint@2@sbrep export: 未知选项 --force@export|SAMPLE|--force
empty-registry@2@sbrep reg: --registry 需要一个非空的值@reg|put|k|n|v|--registry|EMPTY
help-command@0@用法：sbrep export SOURCE@help|export
no-clobber@1@“R:\conv\YDCWBB_KEEP_202611.XML”已存在，--no-clobber 不替换它@export|SAMPLE|--code|KEEP|--no-clobber|--name|A|--period|2026-11|--out|R:\conv
blank-code@0@警告：纳税人识别号“ ”为空或只有空白@export|SAMPLE|--code| |--name|A|--period|2026-11|--out|R:\conv
report-month@0@警告：所属期 2026-10 不是利润表报告日 2026-11-30 所在的月份@export|SAMPLE|--code|OCT|--name|A|--period|2026-10|--out|R:\conv
folder@2@sbrep check: “R:\conv”不是普通文件@check|R:\conv
escaped@2@--statement 的值是 balance|income，而不是 ?[2J@show|SAMPLE|--statement|$(printf '\033[2J')
TABLE
if [[ $(cat "$work/drive/conv/YDCWBB_KEEP_202611.XML") != old || -e $work/drive/conv/YDCWBB_DRY_202611.XML ]]; then
  echo "==== sbrep.exe conventions: --no-clobber or the dry run wrote a file ===="
  conventions_ok=0
fi
if grep -q $'\x1b' "$logs/conv-escaped.err"; then
  echo "==== sbrep.exe conventions: an argument's control character reached standard error ===="
  conventions_ok=0
fi
# Standard input, and output that cannot be written.
rc=0
(cd "$work/run" && timeout -k 10 120 wine "$build/sbrep.exe" check - \
  <"$fixtures/check/both_faulty.xml" >"$logs/conv-stdin.out" 2>"$logs/conv-stdin.err") || rc=$?
stdin_said=$(iconv -f GBK -t UTF-8 "$logs/conv-stdin.out" 2>/dev/null | tr -d '\r' | head -n 1)
full_rc=0
(cd "$work/run" && timeout -k 10 60 wine "$build/sbrep.exe" --help \
  >/dev/full 2>"$logs/conv-full.err") || full_rc=$?
if [[ $rc -ne 1 || $stdin_said != "申报数据“标准输入”有错误，不能导出" ]]; then
  echo "==== sbrep.exe conventions: check - FAILED (exit status $rc): $stdin_said ===="
  conventions_ok=0
fi
if [[ $full_rc -ne 1 ]] || ! iconv -f GBK -t UTF-8 "$logs/conv-full.err" 2>/dev/null | grep -qF "sbrep: 无法写入标准输出"; then
  echo "==== sbrep.exe conventions: --help to /dev/full FAILED (exit status $full_rc) ===="
  show_log "sbrep.exe --help >/dev/full: standard error" "$logs/conv-full.err"
  conventions_ok=0
fi
if [[ $conventions_ok -eq 1 ]]; then
  echo "==== sbrep.exe conventions: options, dry run, --no-clobber, warnings, standard input, /dev/full ===="
else
  status=1
fi

# A platform failure rendered by the tool from its code: the system's reason
# from its error code, in the user's language (FormatMessage's Chinese), never
# the module's English or a code.
mkdir -p "$work/drive/taken/YDCWBB_C_202611.XML"
tool_run taken export "$sample_win" --out 'R:\taken' --name A --code C --period 2026-11
taken_said=$(iconv -f GBK -t UTF-8 "$logs/taken.err" 2>/dev/null | tr -d '\r' | sed -n 2p)
taken_prefix='sbrep export: 无法写入文件“R:\taken\YDCWBB_C_202611.XML”：'
taken_reason=${taken_said#"$taken_prefix"}
if [[ $tool_rc -eq 1 && $taken_reason != "$taken_said" && -n $taken_reason &&
      $taken_reason != *[A-Za-z0-9]* ]]; then
  echo "==== sbrep.exe: a file that cannot be written, the system's reason in Chinese ===="
else
  echo "==== sbrep.exe: a file that cannot be written FAILED (exit status $tool_rc): $taken_said ===="
  status=1
fi

# An argument that code page 936 cannot hold is refused, never turned into '?'.
rc=0
mkdir -p "$work/drive/o?"
(cd "$work/run" && timeout -k 10 120 wine "$build/sbrep.exe" export \
  "Z:${samples//\//\\}\\sample_filing.xml" --out 'R:\o한' --code 1 --period 2026-11 \
  >"$logs/tool_arg.out" 2>"$logs/tool_arg.err") || rc=$?
if [[ $rc -eq 2 ]] && [[ -z $(ls -A "$work/drive/o?") ]] &&
  iconv -f GBK -t UTF-8 "$logs/tool_arg.err" 2>/dev/null | grep -qF "参数 4"; then
  echo "==== sbrep.exe export: an argument code page 936 cannot hold is refused ===="
else
  echo "==== sbrep.exe export with an argument code page 936 cannot hold FAILED (exit status $rc) ===="
  show_log "sbrep.exe: standard error" "$logs/tool_arg.err"
  status=1
fi

# ---- The hostile corpus through sbrep.dll, all of it in one host process ----
# Every source must leave the host alive; with SBREP_NATIVE_TOOL (the native
# sbrep, as CTest gives it) each outcome must also be the native tool's.
corpus=$work/drive/corpus
if python3 "$here/../hostile/make_corpus.py" "$samples/sample_filing.xml" "$corpus" \
  >"$logs/corpus.log" 2>&1; then
  mkdir -p "$work/drive/results"
  SBREP_CORPUS="${kDrive^^}\\corpus" SBREP_CORPUS_RESULTS="${kDrive^^}\\results" \
    run_tests hostile_corpus "$build/sbrep_wine_host_tests.exe" --gtest_filter=HostileCorpus.*
  sources=$(grep -c . "$corpus/list.txt")
  outcomes=$(grep -c . "$work/drive/results/results.tsv" 2>/dev/null || echo 0)
  if [[ $outcomes -ne $sources ]]; then
    echo "run.sh: the host gave $outcomes of $sources outcomes; it died on the next source:"
    sed -n "$((outcomes + 1))p" "$corpus/list.txt"
    status=1
  fi
  if [[ -n ${SBREP_NATIVE_TOOL:-} ]]; then
    rc=0
    python3 "$here/../hostile/corpus.py" native "$SBREP_NATIVE_TOOL" "$corpus" "$work/native" \
      >"$logs/corpus_native.log" 2>&1 || rc=1
    python3 "$here/../hostile/corpus.py" compare "$work/native" "$work/drive/results" \
      >>"$logs/corpus_native.log" 2>&1 || rc=1
    echo "==== hostile corpus: native and Windows outcomes (exit status $rc) ===="
    if [[ $rc -eq 0 ]]; then tail -n 1 "$logs/corpus_native.log"; else cat "$logs/corpus_native.log"; fi
    [[ $rc -eq 0 ]] || status=1
  else
    echo "run.sh: SBREP_NATIVE_TOOL not set: the corpus outcomes are not compared with the native tool's"
  fi
else
  show_log "make_corpus.py" "$logs/corpus.log"
  status=1
fi

if [[ $status -eq 0 ]]; then
  echo "run.sh: all Wine tests passed"
else
  echo "run.sh: Wine tests FAILED"
fi
exit $status
