#!/usr/bin/env bash
# The two package lists of scripts/setup: the demo's leaves out the compilers and
# libraries only the tests use, also in everything apt would install with it on a fresh
# Debian 12, while the tests' list still brings them; the lists do not overlap.
# Usage: setup_lists.sh source-folder   (exit 77, skipped, without apt's package lists)
set -euo pipefail
setup=$1/scripts/setup
name=setup_lists
source "$(dirname "$0")/common.sh"

# What only the tests need: the fuzz and sanitizer compiler, the test and benchmark
# libraries and the reference GLSL front end.
test_only='^(clang|libclang|llvm-|libgtest|libgmock|googletest|libbenchmark|glslang)'

demo=$("$setup" --print demo) || fail "--print demo failed"
tests=$("$setup" --print test) || fail "--print test failed"
for list in demo tests; do
  [[ -n ${!list} ]] || fail "the $list list is empty"
  bad=$(grep -v -x '[a-z0-9][a-z0-9+.-]*' <<<"${!list}" || true)
  [[ -z $bad ]] || fail "not one package a line in the $list list: $bad"
done
both=$(comm -12 <(sort <<<"$demo") <(sort <<<"$tests"))
[[ -z $both ]] || fail "in both lists: $both"
if grep -E "$test_only" <<<"$demo"; then fail "the demo's list names packages only the tests need"; fi
for p in libgtest-dev libbenchmark-dev clang glslang-tools; do
  grep -qx "$p" <<<"$tests" || fail "the tests' list lacks $p"
done

if [[ -z $(apt-cache dumpavail 2>/dev/null | head -1) ]]; then
  echo "$name: no apt package lists here (apt-get update): the fresh-machine check is skipped"
  exit 77
fi
# The two asks of apt take about 9 s each and run side by side.
"$setup" --fresh-install test >"$work/fresh-test" 2>&1 &
fresh_test=$!
fresh=$("$setup" --fresh-install demo) || fail "--fresh-install demo failed"
wait "$fresh_test" || { cat "$work/fresh-test"; fail "--fresh-install test failed"; }
[[ -n $fresh ]] || fail "a fresh machine would install nothing for the demo"
grep -qx cmake <<<"$fresh" || fail "a fresh machine would not get cmake for the demo: $fresh"
if grep -E "$test_only" <<<"$fresh"; then fail "the demo's list pulls in packages only the tests need"; fi
grep -qx libgtest-dev "$work/fresh-test" || fail "the whole set-up would not install GoogleTest"
echo "$name: the demo's list, $(wc -l <<<"$fresh") packages on a fresh machine, leaves out the tests' tools"
