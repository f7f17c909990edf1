#!/usr/bin/env bash
# Checks that every C++ source of the repository is laid out as .clang-format
# says. Run `bash scripts/check_format.sh --fix` to reformat them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
clang-format --dry-run --Werror --style=file "${files[@]}"
