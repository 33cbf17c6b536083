#!/usr/bin/env bash
# Runs every benchmark of sbrep in one go and prints one table: the export of a
# typical filing, one process per file, against xsltproc with bench/peer.xsl and
# against cat; the oversized sources (time, peak memory, exit status); sources
# padded outside the statements up to the limit (the load against expat's bare
# parse, the export against xsltproc, peak memory); whether an export loads a
# gconv module; and the in-process ratios of the whole export run to its floor
# (read, expat's bare parse, write) and of the XML load to expat's bare parse.
#
#   bench/run.sh                   uses build/native (configured and built if needed)
#   SBREP_BUILD_DIR=build/x bench/run.sh
#   RUNS=500 BIG_RUNS=5 PAD_RUNS=50 bench/run.sh
#   CPU=all bench/run.sh           nothing pinned (default: every timed program on
#                                  the last processor, as in bench/dll_calls.sh)
#
# Needs: python3, xsltproc, GNU time (/usr/bin/time).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SBREP_BUILD_DIR:-$root/build/native}
case $build in /*) ;; *) build=$root/$build ;; esac
runs=${RUNS:-200}
big_runs=${BIG_RUNS:-3}
pad_runs=${PAD_RUNS:-30}
# Every timed program runs on one processor (the timer's children inherit it).
# On a virtual machine a process that waits for another, or for the kernel,
# and is woken on an idle processor pays that processor's wake-up, tens of
# microseconds a time, which is the machine and not the program; the
# benchmark's rounds are also not moved between processors half way.
cpu=${CPU:-$(($(nproc) - 1))}
if [[ $cpu == all ]] || ! command -v taskset >/dev/null; then pin=(); else pin=(taskset -c "$cpu"); fi
work=${SBREP_BENCH_WORK:-${TMPDIR:-/tmp}/sbrep-bench}

if [[ ! -f $build/build.ninja && ! -f $build/Makefile ]]; then
  if [[ $build == "$root/build/native" ]]; then
    cmake --preset native -S "$root" >/dev/null
  else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
fi
cmake --build "$build" --target sbrep_tool sbrep_bench sbrep_spawn_timer sbrep_store_floor sbrep_dll_calls >/dev/null

# The tool as the Debian package builds it (SBREP_SYSTEM_LIBRARIES: its export
# through libsbrep.so.1, found beside it by its build run path; Debian's shared
# expat, SQLite and C++ runtime, a PIE bound at start, Debian's flags), timed
# beside the project's own.
packaged_build=${SBREP_PACKAGED_BUILD_DIR:-$root/build/bench-packaged}
case $packaged_build in /*) ;; *) packaged_build=$root/$packaged_build ;; esac
if [[ ! -f $packaged_build/build.ninja ]]; then
  (eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" &&
    cmake -S "$root" -B "$packaged_build" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DSBREP_SYSTEM_LIBRARIES=ON >/dev/null)
fi
cmake --build "$packaged_build" --target sbrep_tool >/dev/null
packaged=$packaged_build/sbrep

sbrep=$build/sbrep
bench=$build/sbrep_bench
timer=$build/sbrep_spawn_timer
floor=$build/sbrep_store_floor
peer=$root/bench/peer.xsl
for tool in xsltproc /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 1; }
done

name='华信商贸有限公司 & <测试>'
code=91110105MA01K7XQ3B
period=2026-11
ns=http://schemas.accounting.org.cn
output_name=YDCWBB_${code}_202611.XML

mkdir -p "$work"
# The settings the user sets up once (the README's set-up), in a store of the
# benchmark's own; every other case runs with no store at all.
store=$work/store.db
rm -f "$store"
"$sbrep" reg put 税卡 纳税人名称 "$name" --registry "$store" >/dev/null
"$sbrep" reg put 税卡 纳税人识别号 "$code" --registry "$store" >/dev/null
"$sbrep" reg put 系统参数 所属年度 "${period%-*}" --integer --registry "$store" >/dev/null
"$sbrep" reg put 系统参数 所属月份 "$((10#${period#*-}))" --integer --registry "$store" >/dev/null
"$sbrep" reg put 数据接口 命名空间 "$ns" --registry "$store" >/dev/null
export SBREP_REGISTRY=$work/no-store.db
rm -f "$SBREP_REGISTRY"
filings=$work/filings
echo "generating filings in $filings ..." >&2
python3 "$root/bench/make_filings.py" "$filings" >/dev/null
typical=$filings/typical.xml

# Output folders: the disk the work folder is on and, where there is one, a
# memory file system, since the save's flushes cost only on a disk.
outs=("$work/out")
out_kinds=("disk ($(df -T "$work" | awk 'NR == 2 {print $2}'))")
if [[ -d /dev/shm && -w /dev/shm ]]; then
  outs+=("$(mktemp -d /dev/shm/sbrep-bench-XXXXXX)")
  out_kinds+=("memory (tmpfs)")
fi
mkdir -p "${outs[0]}"
trap 'for o in "${outs[@]:1}"; do rm -rf "$o"; done' EXIT

# The peer has to make the same document: checked once, byte for byte.
"$sbrep" export "$typical" --out "${outs[0]}" --name "$name" --code "$code" --period "$period" \
  --namespace-base "$ns" >/dev/null
xsltproc --stringparam name "$name" --stringparam code "$code" --stringparam period "$period" \
  --stringparam namespace-base "$ns" -o "${outs[0]}/peer.XML" "$peer" "$typical"
if cmp -s "${outs[0]}/$output_name" "${outs[0]}/peer.XML"; then
  peer_check="same bytes as sbrep"
else
  peer_check="DIFFERS from sbrep's output"
fi

report=$work/report.tsv
: >"$report"

# Peak memory and exit status of one run, from GNU time.
peak() { # LABEL COMMAND...
  local label=$1 log=$work/time.log
  shift
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$work/stderr.log" || true
  local rss exit_status
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  exit_status=$(awk -F': ' '/Exit status/ {print $2}' "$log")
  printf '%s\t%s\t%s\n' "$label" "$rss" "$exit_status" >>"$work/peaks.tsv"
}
: >"$work/peaks.tsv"

echo "timing one process per file, $runs runs per case ..." >&2
for i in "${!outs[@]}"; do
  out=${outs[$i]}
  kind=${out_kinds[$i]}
  "${pin[@]}" "$timer" "$runs" 20 \
    @"true|$kind" /bin/true \
    @"cat|$kind" cat "$typical" ">$out/cat.XML" \
    @"cp|$kind" cp "$typical" "$out/cp.XML" \
    @"sbrep --version|$kind" "$sbrep" --version \
    @"sbrep export, settings from the store|$kind" "$sbrep" export "$typical" --out "$out" \
    --registry "$store" \
    @"sbrep export|$kind" "$sbrep" export "$typical" --out "$out" --name "$name" --code "$code" \
    --period "$period" --namespace-base "$ns" \
    @"sbrep export, no store, no --namespace-base|$kind" "$sbrep" export "$typical" --out "$out" \
    --name "$name" --code "$code" --period "$period" \
    @"packaged sbrep --version|$kind" "$packaged" --version \
    @"packaged sbrep export, settings from the store|$kind" "$packaged" export "$typical" \
    --out "$out" --registry "$store" \
    @"packaged sbrep export|$kind" "$packaged" export "$typical" --out "$out" --name "$name" \
    --code "$code" --period "$period" --namespace-base "$ns" \
    @"SQLite floor: start only|$kind" "$floor" \
    @"SQLite floor: open, read the values|$kind" "$floor" "$store" one \
    @"SQLite floor: a checked read per value|$kind" "$floor" "$store" checked \
    @"SQLite floor: the store's statements in one transaction|$kind" "$floor" "$store" store \
    @"xsltproc|$kind" xsltproc --stringparam name "$name" --stringparam code "$code" \
    --stringparam period "$period" --stringparam namespace-base "$ns" -o "$out/peer.XML" "$peer" \
    "$typical" >>"$report"
done
peak "cat" cat "$typical"
peak "sbrep export" "$sbrep" export "$typical" --out "${outs[0]}" --name "$name" --code "$code" \
  --period "$period" --namespace-base "$ns"
peak "xsltproc" xsltproc --stringparam name "$name" -o "${outs[0]}/peer.XML" "$peer" "$typical"

echo "oversized sources, $big_runs runs each ..." >&2
big_report=$work/big.tsv
: >"$big_report"
: >"$work/reasons.txt"
# The peer runs on the shapes a filing has; the last two test sbrep's own memory
# with the most nodes per byte and the deepest nesting a source below the limit
# can hold.
for file in items_10000 items_17000 big_value_2m items_100000 items_1000000 big_value_100m \
  tiny_nodes_2m deep_2m; do
  source=$filings/$file.xml
  bytes=$(stat -c %s "$source")
  cases=(@"sbrep export|$file|$bytes" "$sbrep" export "$source" --out "${outs[0]}" --name "$name"
    --code "$code" --period "$period" --namespace-base "$ns")
  with_peer=1
  case $file in tiny_nodes_* | deep_*) with_peer=0 ;; esac
  if ((with_peer)); then
    cases+=(@"xsltproc --huge|$file|$bytes" xsltproc --huge --stringparam name "$name"
      -o "${outs[0]}/peer-big.XML" "$peer" "$source")
  fi
  "${pin[@]}" "$timer" "$big_runs" 0 "${cases[@]}" >>"$big_report"
  peak "sbrep export|$file" "$sbrep" export "$source" --out "${outs[0]}" --name "$name" \
    --code "$code" --period "$period" --namespace-base "$ns"
  reason=$(tail -n 1 "$work/stderr.log")
  printf '%s: %s\n' "$file" "${reason:-(no error: the file was written)}" >>"$work/reasons.txt"
  if ((with_peer)); then
    peak "xsltproc --huge|$file" xsltproc --huge --stringparam name "$name" \
      -o "${outs[0]}/peer-big.XML" "$peer" "$source"
  fi
  rm -f "${outs[0]}/peer-big.XML" "${outs[0]}/$output_name"
done

echo "sources padded outside the statements, $pad_runs runs each ..." >&2
# The typical filing padded below the document element with whitespace,
# comments or elements no reader looks at, from 256 KiB to just below the
# limit: the load against expat's bare parse in one process, the export
# against xsltproc one process per run, and the export's peak memory.
pad_report=$work/pad.tsv
pad_inproc=$work/pad_inproc.tsv
: >"$pad_report"
: >"$pad_inproc"
for kind in blank comment unknown; do
  for size in 256k 512k 1m 2m; do
    source=$filings/pad_${kind}_${size}.xml
    bytes=$(stat -c %s "$source")
    "${pin[@]}" "$timer" "$pad_runs" 3 \
      @"sbrep export|$kind|$size|$bytes" "$sbrep" export "$source" --out "${outs[0]}" --name "$name" \
      --code "$code" --period "$period" --namespace-base "$ns" \
      @"xsltproc|$kind|$size|$bytes" xsltproc --stringparam name "$name" --stringparam code "$code" \
      --stringparam period "$period" --stringparam namespace-base "$ns" \
      -o "${outs[0]}/peer-pad.XML" "$peer" "$source" >>"$pad_report"
    line=$("${pin[@]}" "$bench" --filing="$source" --benchmark_filter='^BM_(XmlLoad|ExpatParse)$' \
      --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
      --benchmark_report_aggregates_only=true 2>/dev/null | grep 'in-process: XML load' || true)
    printf '%s\t%s\t%s\n' "$kind" "$size" "$line" >>"$pad_inproc"
    rm -f "${outs[0]}/peer-pad.XML" "${outs[0]}/$output_name"
  done
done

# Narrow text is converted with the module's own tables: an export loads none
# of the C library's converter modules (gconv).
gconv_loads=$(LD_DEBUG=files "$sbrep" export "$typical" --out "${outs[0]}" --name "$name" \
  --code "$code" --period "$period" --namespace-base "$ns" 2>&1 >/dev/null | grep -c 'gconv/' || true)

echo "in-process benchmark ..." >&2
inproc=()
for i in "${!outs[@]}"; do
  while IFS= read -r line; do
    inproc+=("${line#*in-process: } [output on ${out_kinds[$i]}]")
  done < <(TMPDIR=${outs[$i]%/*} "${pin[@]}" "$bench" --filing="$typical" --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    2>/dev/null | grep 'in-process' || true)
done

PAD_REPORT=$pad_report PAD_INPROC=$pad_inproc PAD_RUNS=$pad_runs GCONV_LOADS=$gconv_loads \
  PINNED=${pin[*]:-no} \
  python3 - "$report" "$work/peaks.tsv" "$big_report" "$work/reasons.txt" "$peer_check" \
  "$runs" "${inproc[@]}" <<'EOF'
import sys

report, peaks, big, reasons, peer_check, runs = sys.argv[1:7]
inproc = sys.argv[7:]

def rows(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f if line.strip()]

cpu = "?"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
import os
print("machine: %d cores (nproc), %s; timed programs pinned: %s" % (
    os.cpu_count(), cpu, os.environ.get("PINNED", "?")))
print()
print("One typical filing (%s), one process per file, %s runs per case, cases in turn:" % (
    "16 + 6 income rows, 64 balance items", runs))
print("%-60s %9s %9s %9s %8s" % ("case | output folder", "median", "min", "max", "failed"))
medians = {}
for label, n, med, lo, hi, rss, failed, last in rows(report):
    case, kind = label.split("|")
    medians[(case, kind)] = float(med)
    print("%-60s %7.3f ms %6.3f ms %6.3f ms %6s" % (case + " | " + kind, float(med), float(lo),
                                                     float(hi), failed))
print()
for kind in sorted({k for _, k in medians}):
    s, c, x = (medians.get((n, kind)) for n in ("sbrep export", "cat", "xsltproc"))
    v = medians.get(("sbrep --version", kind))
    t = medians.get(("true", kind))
    st, cp = (medians.get((n, kind)) for n in ("sbrep export, settings from the store", "cp"))
    ns = medians.get(("sbrep export, no store, no --namespace-base", kind))
    print("ratios, output on %s: settings from the store / cp %.2f (target <= 1.25); "
          "every value an option / cp %.2f; no store / cp %.2f"
          % (kind, st / cp, s / cp, ns / cp))
    f0, f1, fc, fs = (medians.get(("SQLite floor: " + n, kind)) for n in (
        "start only", "open, read the values", "a checked read per value",
        "the store's statements in one transaction"))
    print("    the store's cost (store export - every value an option) %.3f ms / SQLite's floor "
          "(open, read the values - start) %.3f ms = %.2f (target <= 1.1); "
          "a checked read per value: %.3f ms; the store's statements in one transaction: %.3f ms"
          % (st - s, f1 - f0, (st - s) / (f1 - f0), fc - f0, fs - f0))
    print("    sbrep/cat %.2f (target <= 1.3), xsltproc/sbrep %.2f "
          "(target >= 4), xsltproc/cat %.2f; start only: sbrep --version %.3f ms, true %.3f ms"
          % (s / c, x / s, x / c, v, t))
    pv, pst, ps = (medians.get((n, kind)) for n in (
        "packaged sbrep --version", "packaged sbrep export, settings from the store",
        "packaged sbrep export"))
    print("    packaged tool / the project's own: --version %.2f (%.3f ms), export from the "
          "store %.2f, every value an option %.2f" % (pv / v, pv, pst / st, ps / s))
print("peer check: xsltproc with bench/peer.xsl gives %s" % peer_check)
print()
peak = {label: (rss, status) for label, rss, status in rows(peaks)}
print("peak memory of one run (GNU time -v): " + ", ".join(
    "%s %.1f MB" % (label, int(peak[label][0]) / 1024) for label in ("cat", "sbrep export", "xsltproc")))
print()
print("Oversized sources (time over the runs; peak memory and exit status of one run):")
print("%-15s %-16s %10s %9s %9s %9s %10s %5s  %s" % (
    "source", "program", "bytes", "median", "min", "max", "peak RSS", "exit",
    "sbrep target (<= 0.5 s, <= 64 MB)"))
for label, n, med, lo, hi, rss, failed, last in rows(big):
    program, source, size = label.split("|")
    mem, status = peak.get(program + "|" + source, ("0", "?"))
    verdict = ""
    if program.startswith("sbrep"):
        verdict = "met" if float(med) <= 500 and int(mem) <= 64 * 1024 else "MISSED"
    print("%-15s %-16s %10s %7.1f ms %6.1f ms %6.1f ms %7.1f MB %5s  %s" % (
        source, program, size, float(med), float(lo), float(hi), int(mem) / 1024, status, verdict))
print()
print("sbrep's reasons (last line of its error output):")
with open(reasons, encoding="utf-8", errors="replace") as f:
    for line in f:
        print("  " + line.rstrip())
print()
print("Sources padded outside the statements (load: sbrep_bench, median of 5; processes: "
      "median of %s runs taking turns with xsltproc; peak: the largest of sbrep's runs):"
      % os.environ.get("PAD_RUNS", "?"))
print("%-8s %-5s %9s %10s %10s %6s %10s %10s %6s %8s  %s" % (
    "padding", "size", "bytes", "load", "expat", "ratio", "sbrep", "xsltproc", "ratio", "peak",
    "targets: load/expat <= 1.5, xsltproc/sbrep >= 3, peak < 8 MB"))
import re
pad_load = {}
with open(os.environ["PAD_INPROC"], encoding="utf-8") as f:
    for line in f:
        kind, size, text = (line.rstrip("\n").split("\t") + ["", ""])[:3]
        m = re.search(r"XML load ([\d.]+) us, expat's bare parse ([\d.]+) us", text)
        pad_load[(kind, size)] = (float(m.group(1)), float(m.group(2))) if m else None
pad = {}
for label, n, med, lo, hi, rss, failed, last in rows(os.environ["PAD_REPORT"]):
    program, kind, size, nbytes = label.split("|")
    pad[(program, kind, size)] = (float(med), int(rss), nbytes, int(failed))
for kind in ("blank", "comment", "unknown"):
    for size in ("256k", "512k", "1m", "2m"):
        s_med, s_rss, nbytes, s_failed = pad.get(("sbrep export", kind, size), (0, 0, "?", 1))
        x_med = pad.get(("xsltproc", kind, size), (0, 0, "?", 1))[0]
        load = pad_load.get((kind, size))
        load_ratio = load[0] / load[1] if load and load[1] else float("nan")
        peer_ratio = x_med / s_med if s_med else float("nan")
        met = (load_ratio <= 1.5 and peer_ratio >= 3 and s_rss < 8 * 1024 and not s_failed)
        print("%-8s %-5s %9s %8.0f us %7.0f us %6.2f %7.1f ms %7.1f ms %6.2f %5.1f MB  %s" % (
            kind, size, nbytes, load[0] if load else 0, load[1] if load else 0, load_ratio,
            s_med, x_med, peer_ratio, s_rss / 1024, "met" if met else "MISSED"))
print()
gconv = os.environ.get("GCONV_LOADS", "?")
print("gconv modules an export loads (LD_DEBUG=files): %s (target: 0)" % gconv)
print()
print("In-process (sbrep_bench, median of 10 repetitions, interleaved):")
for line in inproc:
    print("  " + line)
EOF

# The export's calls in one host process, sbrep.dll under Wine beside the native
# library (needs the windows preset built).
echo
echo "SetSBRepData in one process (bench/dll_calls.sh):"
if [[ -f ${SBREP_WINDOWS_BUILD_DIR:-$root/build/windows}/sbrep_dll_calls.exe ]] && command -v wine >/dev/null; then
  SBREP_BUILD_DIR=$build "$root/bench/dll_calls.sh" || echo "  bench/dll_calls.sh failed"
else
  echo "  skipped: no windows build with sbrep_dll_calls.exe, or no wine"
fi
