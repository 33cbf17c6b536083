#!/usr/bin/env bash
# Every #include between folders runs downward: the tool over the module over
# the platform layer, and inside the module the run over the parts it drives.
# Test doubles (*_testing.h) and test files serve tests only. Prints every
# include that breaks a rule and fails when there is one.
# Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# Which folders a folder's files may include from, besides their own folder and
# the public headers (sbrep/...). Tests (*_test.cpp) may also include what the
# code they test may include, the doubles, and tests/support/.
declare -A allowed=(
  [include/sbrep]=""
  [src/platform]=""
  [src/module/base]="platform"
  [src/module/settings]="platform"
  [src/module/host]="platform base settings"
  [src/module/source]="platform base"
  [src/module/writer]="platform base source"
  [src/module/regutil]="platform base settings"
  [src/module/arithmetic]="platform base source"
  [src/module/entry]="platform base host source writer"
  [src/tool/cli]="platform base settings host source writer regutil entry arithmetic"
)

status=0
complain() {
  echo "$1: $2"
  status=1
}

for folder in "${!allowed[@]}"; do
  own="${folder##*/}"
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$file" ] || continue
    is_test=false
    case "$file" in *_test.cpp | *_testing.h) is_test=true ;; esac
    while IFS= read -r target; do
      first="${target%%/*}"
      if [ "$first" = "$target" ]; then
        # a header of the tests' own include folder
        [ -f "tests/support/$target" ] && $is_test && continue
        complain "$file" "includes \"$target\", which lies in no layer's folder"
        continue
      fi
      case "$target" in
        *_testing.h) $is_test || complain "$file" "product code includes the test double \"$target\"" ;;
      esac
      [ "$first" = sbrep ] && continue
      [ "$first" = "$own" ] && continue
      [ "$folder" = include/sbrep ] && { complain "$file" "public header includes \"$target\""; continue; }
      ok=false
      for part in ${allowed[$folder]}; do
        [ "$first" = "$part" ] && ok=true
      done
      $ok || complain "$file" "includes \"$target\": $own may not depend on $first"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done
done

# Every folder with sources must have its rules above.
while IFS= read -r folder; do
  [ -n "${allowed[$folder]+set}" ] || complain "$folder" "holds sources but has no layer rules"
done < <(find include src -name '*.cpp' -o -name '*.h' | xargs -n1 dirname | sort -u)

exit "$status"
