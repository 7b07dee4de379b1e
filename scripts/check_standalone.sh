#!/usr/bin/env bash
# A clone must work with nothing beside it: no tracked file may point at a
# data folder outside the repository, and the test data must be intact.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --git-dir >/dev/null 2>&1; then
  files=$(git ls-files)
else
  files=$(find . -type f ! -path './build*' ! -path './.git/*' | sed 's|^\./||')
fi
# The bracket keeps this line from matching itself.
if matches=$(printf '%s\n' "$files" | grep -v '^testdata/' | tr '\n' '\0' |
             xargs -0 grep -nIE "\.\./share[d]\b|['\"]share[d]['\"]" 2>/dev/null); then
  echo "check_standalone: these lines refer to a folder outside the repository:" >&2
  echo "$matches" >&2
  exit 1
fi

(cd testdata && sha256sum --quiet --strict -c SHA256SUMS)
missing=$( (cd testdata && find . -type f ! -name SHA256SUMS ! -name README.md | sed 's|^\./||' | sort) |
           comm -23 - <(awk '{print $2}' testdata/SHA256SUMS | sed 's|^\./||' | sort))
if [ -n "$missing" ]; then
  echo "check_standalone: test data without a checksum: $missing" >&2
  exit 1
fi
echo "check_standalone: no outside folder named; test data intact"
