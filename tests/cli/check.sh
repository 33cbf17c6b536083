# Helpers of the tool's test scripts, sourced after they set $tool and $work.
passed=0
failed=0

check() {  # name, condition...
  local name="$1"
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

run() {  # runs the tool, keeping exit code, stdout and stderr
  "$tool" "$@" >"$work/out" 2>"$work/err" </dev/null
  code=$?
}
