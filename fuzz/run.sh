#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it, seeded from the hostile corpus.
#
#   fuzz/run.sh [seconds]      (default 60)
#
# Exit status: 0 when nothing was found, 1 with a finding (its bytes are shown
# in hex; add it to tests/hostile/make_corpus.py as a case of the corpus),
# 77 when clang or its fuzzer runtime is missing (CTest counts that as skipped).
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz/run.sh: clang not found (packages clang, libclang-rt-14-dev): not fuzzed"
  exit 77
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "fuzz/run.sh: clang has no libFuzzer runtime (package libclang-rt-14-dev): not fuzzed"
  exit 77
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSBREP_SANITIZE=ON -DSBREP_FUZZ=ON >/dev/null
cmake --build "$build" --target sbrep_fuzz_source -j 4 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$root/tests/hostile/make_corpus.py" "$root/samples/sample_filing.xml" "$work/all" >/dev/null
mkdir -p "$work/seeds" "$work/found"
# Small seeds keep every run fast; the large ones are the native corpus run's.
find "$work/all" -name '*.xml' -size -65k -exec cp {} "$work/seeds/" \;

rc=0
(cd "$work" && "$build/sbrep_fuzz_source" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=2048 -dict="$root/fuzz/filing.dict" -artifact_prefix="$work/finding-" \
  -print_final_stats=1 "$work/found" "$work/seeds" >"$work/log" 2>&1) || rc=$?
tail -n 15 "$work/log"
shopt -s nullglob
findings=("$work"/finding-*)
if [[ $rc -ne 0 || ${#findings[@]} -gt 0 ]]; then
  echo "fuzz/run.sh: FINDING (exit status $rc)"
  grep -m 40 -E "ERROR|runtime error|SUMMARY|#[0-9]+ " "$work/log" || true
  for finding in "${findings[@]}"; do
    echo "---- $(basename "$finding") ($(stat -c %s "$finding") bytes) ----"
    head -c 4096 "$finding" | od -An -tx1 | head -n 64
  done
  exit 1
fi
echo "fuzz/run.sh: nothing found in $seconds s"
