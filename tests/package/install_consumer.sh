#!/usr/bin/env bash
# Installs the toolkit into a temporary prefix and uses it from outside, as its users
# do: every installed header compiles on its own; the consumer programs (one using each
# library, one a framework program with the trackball and the event loop) are built
# once with CMake (find_package) and once with make and pkg-config, and each build runs
# on the display; the installed demo starts on its installed shader pair; every
# relative link of the installed README and docs resolves.
# Usage: install_consumer.sh build-folder consumer-folder
set -euo pipefail
tree=$1
consumer=$2
name=install_consumer
source "$(dirname "$0")/common.sh"
prefix=$work/prefix

need_display

quiet cmake --install "$tree" --prefix "$prefix"

# The demo runs until it is closed: still running after a few seconds means it read,
# compiled and drew its shaders (a failing pair ends it at once). It runs while the
# checks below do; its status is taken after them.
(cd "$prefix/share/ogl/demo" && exec timeout 3 "$prefix/bin/lighting_demo" >"$work/demo.log" 2>&1) &
installed_demo=$!

# Started where there are no shader files, it says where the installed pair is and how to
# copy it, before its fatal line; the copy it gives makes it run.
# It runs beside the checks below, and what it says shows once they are done.
demo_without_shaders() {
  local empty=$work/empty status pair hint copy fatal expected
  mkdir "$empty"
  status=0
  (cd "$empty" && timeout 20 "$prefix/bin/lighting_demo" >"$work/bare.out" 2>"$work/bare.err") || status=$?
  [[ $status -eq 134 ]] || { cat "$work/bare.err"; fail "the installed demo without shaders ended with status $status"; }
  pair=$(realpath "$prefix/share/ogl/demo")
  hint="vertex.txt and fragment.txt are not in $(realpath "$empty"). The demo's default shaders are installed in $pair; copy them here to start from them:"
  copy="    cp $pair/vertex.txt $pair/fragment.txt ."
  fatal="FATAL OpenGL Error in reading a GLSL shader file: cannot open vertex.txt: No such file or directory"
  expected=$(printf '%s\n%s\n%s' "$hint" "$copy" "$fatal")
  [[ $(cat "$work/bare.err") == "$expected" ]] ||
    { cat "$work/bare.err"; fail "the installed demo without shaders did not say where the pair is"; }
  (cd "$empty" && eval "${copy#    }")
  status=0
  (cd "$empty" && timeout 3 "$prefix/bin/lighting_demo" >"$work/copied.log" 2>&1) || status=$?
  [[ $status -eq 124 ]] || { cat "$work/copied.log"; fail "the demo did not run on the pair copied as it said"; }
  echo "install_consumer: the installed demo without shaders says where they are"
}
demo_without_shaders >"$work/without-shaders.log" 2>&1 &
without_shaders=$!

internal=$(cd "$prefix" && find . -name '*_internal.h')
[[ -z $internal ]] || fail "internal headers installed: $internal"

pc=$(find "$prefix" -name ogl.pc)
[[ -n $pc ]] || fail "no ogl.pc installed"
export PKG_CONFIG_PATH=$(dirname "$pc")
pkg-config --print-errors --exists ogl ruv ogl-panel || fail "pkg-config does not take the toolkit's files"
cflags=$(pkg-config --cflags ogl ogl-panel)

# Only the installed headers are on the path, so a header that needs an internal or
# uninstalled one fails here.
# One compile per header, one per core at a time.
headers=$(cd "$prefix/include" && find ogl ruv panel -name '*.h' | sort)
compile_alone() {
  echo "#include <$1>" | g++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only $cflags -x c++ - ||
    { echo "$1 does not compile on its own"; return 1; }
}
export -f compile_alone
export cflags
xargs -P "$(nproc)" -I{} bash -c 'compile_alone "$1"' _ {} <<<"$headers" >"$work/headers.log" 2>&1 ||
  { cat "$work/headers.log"; fail "installed headers that do not compile on their own: $(grep -c 'does not compile' "$work/headers.log")"; }
echo "install_consumer: $(wc -w <<<"$headers") installed headers compile on their own"

# The two builds of the consumers go side by side, each with a log of its own.
build_with_cmake() {
  cmake -S "$consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >"$work/cmake.log" 2>&1 ||
    { tail -n 40 "$work/cmake.log"; fail "failed: configuring the consumer with CMake"; }
  grep -q "^ogl_DIR:PATH=$prefix/" "$work/cmake/CMakeCache.txt" ||
    fail "find_package found another toolkit: $(grep '^ogl_DIR' "$work/cmake/CMakeCache.txt")"
  cmake --build "$work/cmake" -j 2 >>"$work/cmake.log" 2>&1 ||
    { tail -n 40 "$work/cmake.log"; fail "failed: building the consumer with CMake"; }
}
build_with_make() {
  mkdir "$work/make"
  make -j 2 -C "$work/make" -f "$consumer/Makefile" SRC="$consumer" >"$work/make.log" 2>&1 ||
    { tail -n 40 "$work/make.log"; fail "failed: building the consumer with make and pkg-config"; }
}
build_with_cmake &
cmake_build=$!
build_with_make &
make_build=$!
wait "$cmake_build" || exit 1
wait "$make_build" || exit 1
run_consumer "$work/cmake/consumer"
run_consumer "$work/cmake/framework_consumer"
run_consumer "$work/make/consumer"
run_consumer "$work/make/framework_consumer"

check_links "$prefix/share/doc/ogl"

status=0
wait "$installed_demo" || status=$?
[[ $status -eq 124 ]] || { cat "$work/demo.log"; fail "the installed demo ended with status $status"; }
echo "install_consumer: the installed demo runs on its installed shaders"

wait "$without_shaders" || { cat "$work/without-shaders.log"; exit 1; }
cat "$work/without-shaders.log"
