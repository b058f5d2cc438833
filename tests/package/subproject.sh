#!/usr/bin/env bash
# Builds a project that adds the toolkit as a subfolder, with GoogleTest and Google
# Benchmark out of reach, runs its consumer programs on the display, and checks that
# installing that project installs nothing of the toolkit. The build folder is kept, like
# the package tree, inside the build: a compiler cache then finds its objects again in the
# next run and in another clone.
# Usage: subproject.sh source-folder parent-project-folder consumer-folder build-folder
set -euo pipefail
src=$1
parent=$2
consumer=$3
tree=$4
name=subproject
source "$(dirname "$0")/common.sh"

need_display

quiet cmake -S "$parent" -B "$tree" -DOGL_SOURCE_DIR="$src" -DOGL_CONSUMER_DIR="$consumer" \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
quiet cmake --build "$tree" -j "$(nproc)" --target consumer framework_consumer
run_consumer "$tree/consumer"
run_consumer "$tree/framework_consumer"

quiet cmake --install "$tree" --prefix "$work/prefix"
if [[ -e $work/prefix ]] && [[ -n $(find "$work/prefix" -type f) ]]; then
  fail "installing the parent installs the toolkit: $(find "$work/prefix" -type f | head)"
fi
