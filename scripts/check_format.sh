#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says,
# but those scripts/format_pending.txt still lists. Prints the files that are
# not and the command that formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "!! clang-format is not installed (scripts/setup.sh installs it)"; exit 1; }
pending=$(grep -v '^#' scripts/format_pending.txt || true)
unformatted=()
while IFS= read -r file; do
  if grep -qxF "$file" <<<"$pending"; then
    continue
  fi
  if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done < <(git ls-files '*.cpp' '*.h')
if [ ${#unformatted[@]} -gt 0 ]; then
  printf '!! not formatted: %s\n' "${unformatted[@]}"
  echo "   format them with: clang-format -i ${unformatted[*]}"
  exit 1
fi
echo "formatting: every C++ file held to .clang-format is formatted"
