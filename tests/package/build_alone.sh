#!/usr/bin/env bash
# Builds the toolkit as a user who wants only the libraries, the demo and the examples
# does: tests, benchmarks and fuzz targets off, GoogleTest and Google Benchmark out of
# reach (a configure that still looks for them fails). The install and package tests
# work from this tree.
# Usage: build_alone.sh source-folder build-folder
set -euo pipefail
src=$1
tree=$2
log=$tree.log

if ! cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DOGL_BUILD_EXAMPLES=ON \
     -DOGL_BUILD_TESTS=OFF -DOGL_BUILD_BENCHMARKS=OFF -DOGL_BUILD_FUZZ=OFF \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
     >"$log" 2>&1; then
  cat "$log"
  echo "build_alone: configure failed"
  exit 1
fi
if ! cmake --build "$tree" -j 2 >>"$log" 2>&1; then
  tail -n 40 "$log"
  echo "build_alone: build failed"
  exit 1
fi
echo "build_alone: built in $tree"
