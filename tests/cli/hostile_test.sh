#!/usr/bin/env bash
# The tool under hostile values, arguments and settings stores: what the user
# sees (exit code, message) and what is on disk afterwards. Argument: the tool.
set -uo pipefail
tool="$(realpath "$1")"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
export SBREP_REGISTRY="$work/none.db"
# The tool's own messages follow the locale; these checks read the English ones.
export LC_ALL=C.UTF-8
unset LC_MESSAGES LANG
sample="$root/samples/sample_filing.xml"
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"
empty() { [ -z "$(ls -A "$1")" ]; }

# ---- Hostile values on the command line: refused, nothing written -------------
mkdir -p "$work/dir"
good=(--code 91310105MA1FL2B63K --period 2026-11 --name 华信)
while IFS='|' read -r label option value exit_code reason; do
  run export "$sample" --out "$work/dir" "${good[@]}" "$option" "$(printf '%b' "$value")"
  check "$label: exit $exit_code" test "$code" -eq "$exit_code"
  check "$label: the reason says what was wrong" grep -qF -- "$reason" "$work/err"
  check "$label: nothing written" empty "$work/dir"
done <<'TABLE'
name with U+0001|--name|华信\x01商贸|1|the setting "纳税人名称" holds a character an XML file cannot hold: U+0001
name with ESC|--name|\x1b[31m|1|U+001B
name with a form feed|--name|a\x0cb|1|U+000C
name with U+FFFE|--name|a\xef\xbf\xbe|1|U+FFFE
namespace base with U+0001|--namespace-base|http://a\x01b|1|the setting "命名空间" holds a character an XML file cannot hold: U+0001
code leaving the folder|--code|../x|1|the taxpayer code "../x" holds characters a file name cannot have
code with a separator|--code|a/b|1|the taxpayer code "a/b" holds characters
month 13|--period|2026-13|2|--period takes YYYY-MM
period without a dash|--period|202611|2|--period takes YYYY-MM
empty folder|--out||2|--out needs a non-empty value
empty store path|--registry||2|--registry needs a non-empty value
TABLE
check "nothing went to the root folder" test ! -e /YDCWBB_91310105MA1FL2B63K_202611.XML
while IFS='|' read -r out reason; do
  run export "$sample" --out "$out" "${good[@]}"
  check "--out $out: exit 1" test "$code" -eq 1
  check "--out $out: the reason names the folder" grep -qxF "sbrep export: $reason" "$work/err"
  LC_ALL=zh_CN.UTF-8 "$tool" export "$sample" --out "$out" "${good[@]}" >"$work/out" 2>"$work/err"
  check "--out $out: in Chinese without a word of English" \
    bash -c "grep -qF '$out' '$work/err' && ! sed 's/^sbrep export: //' '$work/err' | grep -q '[a-z][a-z] [a-z]'"
done <<TABLE
$work/missing|cannot write into the folder "$work/missing": No such file or directory
$sample|"$sample" is not a folder
TABLE
check "--out a missing folder: it is not created" test ! -e "$work/missing"

# ---- Arguments that are not valid text: refused, never redirected ---------------
mkdir -p "$work/o?" && cp "$sample" "$work/s?.xml"
run export "$sample" --out "$work/o"$'\xff' "${good[@]}"
check "an --out that is no UTF-8: usage error" test "$code" -eq 2
check "an --out that is no UTF-8: the argument is named" grep -qF "argument 4" "$work/err"
check "an --out that is no UTF-8: no file in the look-alike folder" empty "$work/o?"
run export "$work/s"$'\xff'".xml" --out "$work/dir" "${good[@]}"
check "a SOURCE that is no UTF-8: usage error" test "$code" -eq 2
check "a SOURCE that is no UTF-8: nothing written" empty "$work/dir"

# At a terminal, an answer that is no UTF-8 fails the run instead of naming another folder.
if command -v script >/dev/null; then
  printf '%s\xff\n' "$work/o" | script -qec "'$tool' export '$sample' ${good[*]}" /dev/null \
    >"$work/out" 2>&1
  code=$?
  check "a folder answer that is no UTF-8: exit 1" test "$code" -eq 1
  check "a folder answer that is no UTF-8: the reason" grep -qF "is not valid UTF-8 text" "$work/out"
  check "a folder answer that is no UTF-8: no file in the look-alike folder" empty "$work/o?"
fi

# ---- The same values from the settings store ------------------------------------
store="$work/store.db"
reg() { "$tool" reg "$@" --registry "$store" >/dev/null 2>&1; }
reg put 税卡 纳税人名称 华信
reg put 税卡 纳税人识别号 91310105MA1FL2B63K
reg put 系统参数 所属年度 2026 --integer
reg put 系统参数 所属月份 11 --integer
cp "$store" "$work/store_before.db"
run export "$sample" --out "$work/dir" --registry "$store"
check "every value from the store: exit 0" test "$code" -eq 0
check "every value from the store: the file" test -f "$work/dir/YDCWBB_91310105MA1FL2B63K_202611.XML"
check "every value from the store: the store as it was" cmp -s "$store" "$work/store_before.db"
check "every value from the store: no journal left" test ! -e "$store-journal" -a ! -e "$store-wal"
rm -f "$work/dir"/*
while IFS='|' read -r label subkey name value reason; do
  cp "$store" "$work/case.db"
  "$tool" reg put "$subkey" "$name" "$(printf '%b' "$value")" --registry "$work/case.db" >/dev/null
  run export "$sample" --out "$work/dir" --registry "$work/case.db"
  check "$label in the store: exit 1" test "$code" -eq 1
  check "$label in the store: the reason" grep -qF -- "$reason" "$work/err"
  check "$label in the store: nothing written" empty "$work/dir"
done <<'TABLE'
name with U+0001|税卡|纳税人名称|华信\x01|U+0001
namespace base with U+0001|数据接口|命名空间|http://a\x01b|the setting "命名空间" holds a character an XML file cannot hold: U+0001
code leaving the folder|税卡|纳税人识别号|../x|the taxpayer code "../x"
TABLE

# ---- Damaged and foreign stores: refused, never changed ---------------------------
mkdir -p "$work/stores"
printf 'Left=10,Top=20\n' >"$work/stores/text.db"
printf 'SQLite format 3\0' >"$work/stores/truncated.db"
sqlite3 "$work/stores/foreign.db" "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x');"
sqlite3 "$work/stores/other_id.db" "PRAGMA application_id = 7; CREATE TABLE t (x);"
for name in text truncated foreign other_id; do
  file="$work/stores/$name.db"
  cp "$file" "$work/before.db"
  run export "$sample" --out "$work/dir" --name A --period 2026-11 --registry "$file"
  check "$name store: the export fails" test "$code" -eq 1
  check "$name store: the reason says it is no store" grep -qF "cannot be read as one" "$work/err"
  "$tool" reg put 税卡 纳税人识别号 X --registry "$file" >/dev/null 2>&1
  check "$name store: a put fails" test $? -eq 1
  check "$name store: byte for byte as it was" cmp -s "$file" "$work/before.db"
done
check "no journal beside the foreign stores" test "$(ls "$work/stores" | wc -l)" -eq 4
check "nothing written from the foreign stores" empty "$work/dir"

# ---- A store that cannot be read: the export fails with the reason -------------
# It never goes on with defaults and the clock's period in place of the stored
# ones. The store of the environment, as a user's own store is found (a
# --registry the tool checks itself first). A FIFO is refused at once (opening
# one would wait for a writer).
mkfifo "$work/fifo.db"
SBREP_REGISTRY="$work/fifo.db" timeout 10 "$tool" export "$sample" --out "$work/dir" \
  >"$work/out" 2>"$work/err" </dev/null
code=$?
check "a FIFO as the store: the export fails" test "$code" -eq 1
check "a FIFO as the store: the reason" \
  grep -qF "the settings store \"$work/fifo.db\" is not a regular file" "$work/err"
timeout 10 "$tool" reg get 税卡 纳税人识别号 --registry "$work/fifo.db" >"$work/out" 2>"$work/err"
check "a FIFO as the store: reg get fails with the reason" grep -qF "is not a regular file" "$work/err"
# A store another process holds locked: a short wait, then the reason; once
# the lock is gone, the stored period.
cp "$store" "$work/locked.db"
coproc LOCKER {
  python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
sys.stdin.read()' "$work/locked.db"
}
read -r _ <&"${LOCKER[0]}"
SBREP_REGISTRY="$work/locked.db" SBREP_REGISTRY_BUSY_MS=100 run export "$sample" --out "$work/dir"
check "a locked store: the export fails" test "$code" -eq 1
check "a locked store: the reason" grep -qF "it is in use by another process (waited 100 ms)" "$work/err"
check "a locked store: nothing of SQLite's English" bash -c "! grep -q 'database is locked' '$work/err'"
eval "exec ${LOCKER[1]}>&-"
wait "$LOCKER_PID"
check "a locked store: nothing written" empty "$work/dir"
run export "$sample" --out "$work/dir" --registry "$work/locked.db"
check "the store unlocked: its period" test -f "$work/dir/YDCWBB_91310105MA1FL2B63K_202611.XML"
rm -f "$work/dir"/*

# ---- A store the user may only read -----------------------------------------------
mkdir -p "$work/ro" "$work/ro_out"
cp "$store" "$work/ro/registry.db"
"$tool" reg put 数据接口 命名空间 http://schemas.accounting.org.cn --registry "$work/ro/registry.db" >/dev/null
chmod 444 "$work/ro/registry.db" && chmod 555 "$work/ro" && chmod 777 "$work/ro_out"
as_user=()
if [ "$(id -u)" -eq 0 ]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
"${as_user[@]}" "$tool" export "$sample" --out "$work/ro_out" --registry "$work/ro/registry.db" \
  >"$work/out" 2>"$work/err" </dev/null
check "a store in a folder the user cannot write is read" test -f \
  "$work/ro_out/YDCWBB_91310105MA1FL2B63K_202611.XML"
check "reading it wrote nothing beside it" test "$(ls -A "$work/ro")" = registry.db

# ---- No store at all: SQLite is not even loaded ----------------------------------
LD_DEBUG=files "$tool" export "$sample" --out "$work/dir" "${good[@]}" >/dev/null 2>"$work/err" </dev/null
check "no store file: libsqlite3 is not loaded" test "$(grep -c 'libsqlite3' "$work/err")" -eq 0
# Nor libm, which SQLite's maths functions would need; the sanitizers' runtime
# needs it anyway.
if ! ldd "$tool" | grep -q libasan; then
  check "no store file: libm is not loaded" test "$(grep -c 'libm\.so' "$work/err")" -eq 0
fi
rm -f "$work/dir"/*

# ---- kill -9 during exports, then one clean export --------------------------------
mkdir -p "$work/killed" "$work/reference"
"$tool" export "$sample" --out "$work/reference" "${good[@]}" >/dev/null 2>&1 </dev/null
name=YDCWBB_91310105MA1FL2B63K_202611.XML
printf 'old' >"$work/killed/$name"
torn=0
for i in $(seq 1 60); do
  "$tool" export "$sample" --out "$work/killed" "${good[@]}" >/dev/null 2>&1 </dev/null &
  pid=$!
  sleep "$(printf '0.%03d' $((i * 7 % 40)))"  # 0 to 39 ms: the whole run of an export
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if [ "$(cat "$work/killed/$name")" != old ] && ! cmp -s "$work/killed/$name" "$work/reference/$name"; then
    torn=$((torn + 1))
  fi
done
check "every killed export left the old or the complete new file" test "$torn" -eq 0
run export "$sample" --out "$work/killed" "${good[@]}"
check "the clean export after the killed ones: exit 0" test "$code" -eq 0
check "the folder holds the target alone" test "$(ls -A "$work/killed")" = "$name"

echo "$passed passed, $failed failed"
test "$failed" -eq 0
