#!/usr/bin/env bash
# Builds the toolkit as a user who wants only the libraries, the demo and the examples
# does after `scripts/setup demo`: GoogleTest and Google Benchmark out of reach (a
# configure that insists on them fails) and the build options left at their defaults,
# as scripts/demo leaves them; then no test may be registered, since none could run
# without the tests' packages. The install and package tests work from this tree.
# Usage: build_alone.sh source-folder build-folder
set -euo pipefail
src=$1
tree=$2
log=$tree.log

# -U: a tree left by an older configure keeps no option of its own, not even the build
# type (the default, RelWithDebInfo, is what the package must strip).
if ! cmake -S "$src" -B "$tree" -U "OGL_BUILD_*" -U CMAKE_BUILD_TYPE \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
     >"$log" 2>&1; then
  cat "$log"
  echo "build_alone: configure failed"
  exit 1
fi
# One job per core: this build is the start of the longest chain of the suite.
if ! cmake --build "$tree" -j "$(nproc)" >>"$log" 2>&1; then
  tail -n 40 "$log"
  echo "build_alone: build failed"
  exit 1
fi
registered=$(ctest --test-dir "$tree" -N | sed -n 's/^Total Tests: //p')
if [[ $registered != 0 ]]; then
  ctest --test-dir "$tree" -N
  echo "build_alone: tests registered without the tests' packages"
  exit 1
fi
echo "build_alone: built in $tree"
