# Helpers of the tool's test scripts, sourced after they set $tool and $work
# (or after they call tool_test_setup below).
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

# The set-up the tool's own test scripts share: $tool and $root, a scratch
# folder $work removed at exit with a store of its own in it, and the tool's
# English messages whatever the caller's locale (the checks read those).
tool_test_setup() {  # the tool
  tool="$(realpath "$1")"
  root="$(cd "$(dirname "$0")/../.." && pwd)"
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  export SBREP_REGISTRY="$work/settings.db"
  export LC_ALL=C.UTF-8
  unset LC_MESSAGES LANG
  sample="$root/samples/sample_filing.xml"
}
