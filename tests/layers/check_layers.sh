#!/usr/bin/env bash
# Every #include between folders runs downward: the tool over the module over
# the platform layer, inside the module the run over the parts it drives, and
# inside the platform layer its rooms, one per service, over the rooms they
# build on:
#   text                    conversions, GB18030, the caller's text (bottom)
#   shared                  failure codes, the Windows backends' support; over text
#   file_system, registry   over shared and text
#   xml, user_interface     over file_system, shared and text
# Test doubles (*_testing.h) and test files serve tests only. Prints every
# include that breaks a rule and fails when there is one.
# Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# Which layers a folder's files may include from, besides their own folder and
# the public headers (sbrep/...): a module part by its folder's name, a room of
# the platform layer as platform/<room>, platform/* for any room. Tests
# (*_test.cpp) may also include what the code they test may include, the
# doubles, and tests/support/.
declare -A allowed=(
  [include/sbrep]=""
  [src/platform/text]=""
  [src/platform/shared]="platform/text"
  [src/platform/file_system]="platform/text platform/shared"
  [src/platform/registry]="platform/text platform/shared"
  [src/platform/xml]="platform/text platform/shared platform/file_system"
  [src/platform/user_interface]="platform/text platform/shared platform/file_system"
  [src/module/base]="platform/*"
  [src/module/settings]="platform/*"
  [src/module/host]="platform/* base settings"
  [src/module/source]="platform/* base"
  [src/module/writer]="platform/* base source"
  [src/module/regutil]="platform/* base settings"
  [src/module/arithmetic]="platform/* base source"
  [src/module/entry]="platform/* base host source writer"
  [src/tool/cli]="platform/* base settings host source writer regutil entry arithmetic"
)

status=0
complain() {
  echo "$1: $2"
  status=1
}

# The layer an include path lies in: platform/<room> for the platform layer,
# else its first folder.
layer_of() {
  case "$1" in
    platform/*/*) local rest="${1#platform/}"; echo "platform/${rest%%/*}" ;;
    *) echo "${1%%/*}" ;;
  esac
}

for folder in "${!allowed[@]}"; do
  case "$folder" in
    src/platform/*) own="platform/${folder#src/platform/}" ;;
    *) own="${folder##*/}" ;;
  esac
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
      [ "$folder" = include/sbrep ] && { complain "$file" "public header includes \"$target\""; continue; }
      case "$target" in
        platform/*/*) ;;
        platform/*) complain "$file" "includes \"$target\", which lies in no room of the platform layer"; continue ;;
      esac
      layer="$(layer_of "$target")"
      [ "$layer" = "$own" ] && continue
      ok=false
      for part in ${allowed[$folder]}; do
        # shellcheck disable=SC2053  # $part is a pattern (platform/*)
        [[ "$layer" == $part ]] && ok=true
      done
      $ok || complain "$file" "includes \"$target\": $own may not depend on $layer"
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done
done

# Every folder with sources must have its rules above (a file left in
# src/platform/ outside a room, too).
while IFS= read -r folder; do
  [ -n "${allowed[$folder]+set}" ] || complain "$folder" "holds sources but has no layer rules"
done < <(find include src -name '*.cpp' -o -name '*.h' | xargs -n1 dirname | sort -u)

exit "$status"
