#!/usr/bin/env bash
# The hostile-source corpus through the native tool (see corpus.py native).
#   tests/hostile/native.sh <sbrep tool>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/sbrep-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/make_corpus.py" "$here/../../samples/sample_filing.xml" "$work/corpus"
python3 "$here/corpus.py" native "$1" "$work/corpus" "$work/results"
