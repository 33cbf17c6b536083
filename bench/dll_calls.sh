#!/usr/bin/env bash
# SetSBRepData's calls in one host process: sbrep.dll under Wine against the
# native libsbrep.so, with the same program (dll_calls.cpp), the same sources
# and the same tax card, side by side in turns.
#
#   bench/dll_calls.sh [OTHER_DLL_FOLDER]
#
# SBREP_BUILD_DIR (build/native) and SBREP_WINDOWS_BUILD_DIR (build/windows)
# name the builds; OTHER_DLL_FOLDER, a folder holding another sbrep.dll (an
# older build, say), adds its row, measured in the same turns. TURNS (3),
# ROUNDS (5) and CALLS (200) set the turns, the rounds of a turn and the calls
# per round.
#
# Every program runs on one processor, CPU (the last one unless given; CPU=all
# lets them run anywhere): Wine's server and the DLL's process then hand each
# request to each other on that processor. Unpinned, each of the call's
# requests to the server wakes another processor, and on an idle virtual
# machine that wake-up costs tens of microseconds, which doubled the DLL's time
# here between a busy minute and a quiet one; pinned, the figure is the work
# of the call and of Wine's server.
set -euo pipefail
cd "$(dirname "$0")/.."
native=$(realpath "${SBREP_BUILD_DIR:-build/native}")
windows=$(realpath "${SBREP_WINDOWS_BUILD_DIR:-build/windows}")
other=${1:+$(realpath "$1")}
rounds=${ROUNDS:-5}
calls=${CALLS:-200}
turns=${TURNS:-3}
cpu=${CPU:-$(($(nproc) - 1))}
if [[ $cpu == all ]]; then pin=(); else pin=(taskset -c "$cpu"); fi
for file in "$native/sbrep_dll_calls" "$native/sbrep" "$windows/sbrep_dll_calls.exe" \
  "$windows/sbrep.dll" "$windows/sbrep.exe"; do
  [[ -f $file ]] || { echo "dll_calls.sh: $file is missing: build the presets native and windows" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-dll-calls.XXXXXX")
cleanup() {
  if [[ -d $work/prefix ]]; then WINEPREFIX=$work/prefix wineserver -k >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The sources: the sample with a fault at its very end that only the parser
# finds, and the sample without its balance sheet, which loads and then fails
# in the reader. Either costs the whole parse and never asks for a folder.
sample=samples/sample_filing.xml
sed 's|</DZSBB>|<x a="1" a="2"/></DZSBB>|' "$sample" >"$work/parse_fault.xml"
sed 's|SB_ZCFZB>|SB_ZCFZX>|g' "$sample" >"$work/no_balance_sheet.xml"
printf "" >"$work/empty.xml"
sources=(parse_fault.xml no_balance_sheet.xml ${SBREP_DLL_CALLS_EXTRA:-})

# One tax card for both: the run reads it before the source.
tax_card=(税卡 纳税人名称 华信商贸有限公司 税卡 纳税人识别号 91110105MA01K7XQ3B)
export SBREP_REGISTRY=$work/registry.db
for ((i = 0; i < ${#tax_card[@]}; i += 3)); do
  "$native/sbrep" reg put "${tax_card[@]:i:3}" >/dev/null
done

export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
# Wine's server, started by wineboot, keeps the processor it was started on.
"${pin[@]}" wineboot -i >"$work/wineboot.log" 2>&1
for ((i = 0; i < ${#tax_card[@]}; i += 3)); do
  "${pin[@]}" wine "$windows/sbrep.exe" reg put "${tax_card[@]:i:3}" >"$work/reg.log" 2>&1
done
if [[ -n $other ]]; then
  cp "$windows/sbrep_dll_calls.exe" "$other/"
fi

run_native() { (cd "$work" && "${pin[@]}" "$native/sbrep_dll_calls" "$rounds" "$calls" "${sources[@]}"); }
run_dll() {  # folder holding sbrep.dll and sbrep_dll_calls.exe
  (cd "$work" && "${pin[@]}" wine "$1/sbrep_dll_calls.exe" "$rounds" "$calls" "${sources[@]}" 2>/dev/null | tr -d '\r')
}

# The builds take turns; the median of each case's medians of the turns.
: >"$work/results"
for ((turn = 0; turn < turns; ++turn)); do
  run_native | sed 's/^/native\t/' >>"$work/results"
  run_dll "$windows" | sed 's/^/dll\t/' >>"$work/results"
  if [[ -n $other ]]; then run_dll "$other" | sed 's/^/other\t/' >>"$work/results"; fi
done

python3 - "$work/results" <<'PY'
import statistics, sys
table = {}
for line in open(sys.argv[1], encoding="utf-8"):
    build, source, micros, _ = line.rstrip("\n").split("\t")
    table.setdefault((build, source), []).append(float(micros))
median = {key: statistics.median(values) for key, values in table.items()}
sources = list(dict.fromkeys(source for _, source in median))
names = {"native": "libsbrep.so, native", "dll": "sbrep.dll under Wine", "other": "the other sbrep.dll under Wine"}
print("| source | build | µs per call | calls per second | / native (target for the DLL: <= 2) |")
print("|---|---|---|---|---|")
for source in sources:
    for build in ("native", "dll", "other"):
        if (build, source) not in median:
            continue
        m = median[(build, source)]
        print("| %s | %s | %.0f | %.0f | %.2f |" % (source, names[build], m, 1e6 / m,
                                                m / median[("native", source)]))
PY
