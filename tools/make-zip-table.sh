#!/usr/bin/env bash
# Builds the postal-code table zip.csv; a placeholder until the table converter exists.
set -euo pipefail
out=${1:-build/bin/zip.csv}
mkdir -p "$(dirname "$out")"
[ -f "$out" ] || : > "$out"
