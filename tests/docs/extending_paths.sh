#!/usr/bin/env bash
# Every repository path that a page names in backticks (a word with a slash in it)
# exists. A placeholder such as `demo/lessons/<n>-<name>/` stands for its folder,
# demo/lessons/, which must exist.
# Usage: extending_paths.sh source-folder page.md
set -euo pipefail
repo=$1
page=$2
missing=() n=0
while IFS= read -r word; do
  word=${word#\`}
  word=${word%\`}
  [[ $word == */* && $word != *' '* && $word != *://* ]] || continue
  path=$word
  if [[ $path == *'<'* ]]; then
    path=${path%%<*}
    path=${path%/*}/
  fi
  n=$((n + 1))
  [[ -e $repo/$path ]] || missing+=("$word")
done < <(tr '\n' ' ' <"$page" | grep -o '`[^`]*`')  # a code span may run across lines
[[ ${#missing[@]} -eq 0 ]] || { echo "$page names paths that do not exist: ${missing[*]}"; exit 1; }
[[ $n -gt 0 ]] || { echo "$page names no paths: is this the right page?"; exit 1; }
echo "$page: all $n paths exist"
