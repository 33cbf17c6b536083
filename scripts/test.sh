#!/usr/bin/env bash
# Set-up, then every test: the native unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the tool's tests, and the Windows DLL under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --preset native-debug -j "$(nproc)"
