#!/usr/bin/env bash
# Set-up, then the export of the bundled sample filing into ./out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
mkdir -p out
build/native/sbrep export samples/sample_filing.xml --out out \
  --name "华信商贸有限公司" --code 91310105MA1FL2B63K --period 2026-11 \
  --namespace-base http://schemas.accounting.org.cn --registry out/settings.db
