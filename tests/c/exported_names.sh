#!/bin/bash
# libsbrep.so exports exactly the names the project keeps: those of the Debian
# symbols file, each under the library's own version node, and nothing else
# (no libstdc++ instantiation, no unversioned name).
#
#   exported_names.sh LIBRARY SYMBOLS_FILE
set -euo pipefail
library=$1
symbols=$2

# nm writes "name@@NODE" for a default version, the symbols file "name@NODE";
# the version node itself is listed as a bare name.
exported=$(nm -D --defined-only "$library" | awk '{print $3}' |
  sed -E 's/@@/@/; s/^(SBREP_[0-9.]+)$/\1@\1/' | LC_ALL=C sort)
kept=$(awk '/^ / {print $1}' "$symbols" | LC_ALL=C sort)

if [[ "$exported" != "$kept" ]]; then
  echo "exported names differ from $symbols (< exported only, > kept only):"
  diff <(echo "$exported") <(echo "$kept") | grep '^[<>]' || true
  exit 1
fi
echo "$(wc -l <<<"$exported") names, as kept"
