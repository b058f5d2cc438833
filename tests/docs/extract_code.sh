#!/usr/bin/env bash
# Writes the ```cpp blocks of one "## " section of a Markdown page, in order, as one
# source file, each block under a #line that points back into the page, so that a
# compile error names the page's line. Fails when the section has no such block.
# Usage: extract_code.sh page.md "section title" output.cpp
set -euo pipefail
page=$1
section=$2
out=$3
awk -v want="## $section" -v page="$page" '
  /^## / { inside = ($0 == want) }
  inside && !code && $0 == "```cpp" { code = 1; blocks++; printf "#line %d \"%s\"\n", NR + 1, page; next }
  code && $0 == "```" { code = 0; next }
  code { print }
  END { if (!blocks) exit 1 }
' "$page" >"$out.tmp" || { rm -f "$out.tmp"; echo "extract_code: no cpp block under \"## $section\" in $page" >&2; exit 1; }
mv "$out.tmp" "$out"
