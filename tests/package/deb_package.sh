#!/usr/bin/env bash
# Makes the Debian package from the build folder with cpack and checks it with
# dpkg-deb: its name, that Depends names Debian's runtime packages (and no -dev ones),
# that it holds the libraries, headers, package files, programs (the examples under
# the toolkit's prefix), shaders, README and copyright file, that no internal header,
# no file outside /usr, no file another package owns and no build path got in, that
# the programs and archives carry no debug information, and that every relative link
# of the installed README and docs resolves.
# Usage: deb_package.sh build-folder
set -euo pipefail
tree=$1
name=deb_package
source "$(dirname "$0")/common.sh"

cpack --config "$tree/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { tail -n 40 "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}
echo "deb_package: $(basename "$deb")"

[[ $(dpkg-deb --field "$deb" Package) == ogl ]] || fail "package name is not ogl"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/[[:space:]]//g' | sort -u)
for p in libglut3.12 libglew2.2 libglu1-mesa libgl1; do
  grep -qx "$p" <<<"$names" || fail "Depends does not name $p"
done
if grep -- '-dev$' <<<"$names"; then fail "Depends names development packages"; fi

files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's#^\./#/#; s#/$##')
expected=(
  /usr/bin/lighting_demo /usr/bin/ogl-panel-sample /usr/bin/ogl-scene-viewer
  /usr/include/ogl/ogl.h /usr/include/ogl/check.h /usr/include/ruv/viewpoint.h
  /usr/include/panel/panel.h /usr/include/panel/arcball.h
  /usr/lib/libogl.a /usr/lib/libruv.a /usr/lib/libogl-panel.a
  /usr/lib/cmake/ogl/oglConfig.cmake /usr/lib/cmake/ogl/oglConfigVersion.cmake
  /usr/lib/cmake/ogl/oglTargets.cmake
  /usr/lib/pkgconfig/ogl.pc /usr/lib/pkgconfig/ruv.pc /usr/lib/pkgconfig/ogl-panel.pc
  /usr/share/ogl/demo/vertex.txt /usr/share/ogl/demo/fragment.txt
  /usr/share/doc/ogl/README.md /usr/share/doc/ogl/copyright /usr/share/doc/ogl/examples/panel_sample.cpp
)
for f in "${expected[@]}"; do
  grep -qx "$f" <<<"$files" || fail "the package lacks $f"
done
grep -q '^/usr/share/ogl/demo/lessons/[^/]*/fragment\.txt$' <<<"$files" || fail "the package lacks the lessons"
if grep -v -e '^/usr/' -e '^/usr$' -e '^$' <<<"$files"; then fail "files outside /usr"; fi
if grep -e '_internal\.h$' -e '/panel/draw\.h$' <<<"$files"; then fail "internal headers in the package"; fi
if grep -e '_test$' -e '_bench$' <<<"$files"; then fail "test or benchmark programs in the package"; fi
if grep -E '^/usr/bin/(scene_viewer|panel_sample)$' <<<"$files"; then fail "example programs without the prefix"; fi

# A file another installed package owns would stop dpkg installing this one.
regular=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's#^\./#/#')
owned=$(dpkg -S $regular 2>/dev/null | grep -v "^ogl:" || true)
[[ -z $owned ]] || fail "files other packages own: $owned"

# Package files must find things through their own place, not through this machine's
# build folders.
dpkg-deb -x "$deb" "$work/root"
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$tree/CMakeCache.txt")
leaks=$(grep -rlF -e "$tree" -e "$src" -e "$work" --include='*.cmake' --include='*.pc' "$work/root" || true)
[[ -z $leaks ]] || fail "build paths in $leaks"

# Stripped whatever the build type: no debug sections anywhere, no symbol table in the
# programs, while the archives keep the symbols a link needs.
for f in "$work"/root/usr/bin/* "$work"/root/usr/lib/*.a; do
  if readelf -S --wide "$f" | grep -q -e '\.debug_' -e '\.zdebug_'; then fail "${f#"$work"/root} has debug information"; fi
done
for f in "$work"/root/usr/bin/*; do
  if readelf -S --wide "$f" | grep -q '\.symtab'; then fail "${f#"$work"/root} is not stripped"; fi
done
symbols=$(nm "$work/root/usr/lib/libogl.a" 2>/dev/null || true)
grep -q ' T .*oglEventloop' <<<"$symbols" || fail "libogl.a lost its symbols"

check_links "$work/root/usr/share/doc/ogl"
echo "deb_package: $(wc -l <<<"$files") entries checked"
