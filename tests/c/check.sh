# The check helper of the integrator's-kit test scripts, sourced by them:
# `check NAME COMMAND...` runs the command quietly, prints "ok: NAME" or
# "FAILED: NAME" with its output, and counts failures in $failed. The sourcing
# script sets $work, a scratch folder.
failed=0

check() {  # name, command...
  local name=$1
  shift
  if "$@" >"$work/check.log" 2>&1; then
    echo "ok: $name"
  else
    echo "FAILED: $name"
    cat "$work/check.log"
    failed=$((failed + 1))
  fi
}
