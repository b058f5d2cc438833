#!/usr/bin/env bash
# cmake/dependencies.txt against everything that names an outside package: the build
# files' find_package calls and imported targets, scripts/setup's lists, and what the
# configure generated from the list (the package config, the pkg-config files, the
# Debian package's Depends and Recommends). Each check prints what it found outside the
# list, or names that do not exist on this machine (Debian packages not installed,
# pkg-config modules pkg-config cannot find).
# Usage: dependency_list.sh source-folder build-folder
set -euo pipefail
src=$1
build=$2
name=dependency_list
source "$(dirname "$0")/common.sh"
list=$src/cmake/dependencies.txt

rows=$(sed 's/#.*//' "$list" | awk 'NF')
bad=$(awk 'NF != 6 || ($1 != "demo" && $1 != "test")' <<<"$rows")
[[ -z $bad ]] || fail "rows of cmake/dependencies.txt that are not six columns of list demo or test: $bad"
# One column of the list, "-" left out, each value once; `build` loses its parentheses.
column() {
  local n
  case $1 in list) n=1 ;; build) n=2 ;; run) n=3 ;; cmake) n=4 ;; target) n=5 ;; pc) n=6 ;; esac
  awk -v n="$n" '$n != "-" { v = $n; gsub(/[()]/, "", v); print v }' <<<"$rows" | sort -u
}
# The lines of stdin that are not in a column (or in the extra names given).
outside() {
  local col=$1
  shift
  comm -23 <(sort -u) <({ column "$col"; printf '%s\n' "$@"; } | sort -u)
}

mapfile -t build_files < <(git -C "$src" ls-files -- 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' '*.cmake.in')
[[ ${#build_files[@]} -gt 0 ]] || fail "no build files listed by git in $src"
# shellcheck disable=SC2034  # read by the cases
code=$(cd "$src" && sed 's/#.*//' "${build_files[@]}")
pc_field() { sed -n "s/^$1: *//p" "$build"/pkgconfig/*.pc | tr ' ' '\n' | awk 'NF'; }
cpack_field() {
  sed -n "s/^set(CPACK_DEBIAN_PACKAGE_$1 \"\(.*\)\")$/\1/p" "$build/CPackConfig.cmake" | tr ',' '\n' |
    sed 's/(.*)//; s/[[:space:]]//g' | awk 'NF'
}
not_installed() {
  while read -r p; do
    [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) == "install ok installed" ]] || echo "$p"
  done
}
unknown_modules() {
  while read -r m; do pkg-config --exists "$m" || echo "$m"; done
}

# The packages scripts/setup should print for a list: the table's order, each once.
setup_list() {
  awk -v list="$1" '$1 == list && $2 != "-" && $2 !~ /^[(]/ && !seen[$2]++ { print $2 }' <<<"$rows"
}
# Lines in only one of two lists, order counting.
differ() { diff <("$@") <(setup_list "${@: -1}") | sed -n 's/^[<>] //p'; }

# The cases: what the names printed are, and the command that prints them.
cases=(
  "find_package names of the build files not in the list|grep -o 'find_package([A-Za-z0-9_]\\+' <<<\"\$code\" | sed 's/.*(//' | outside cmake ogl"
  "imported targets the build files link not in the list|grep -o '[A-Za-z0-9_]\\+::[A-Za-z0-9_]\\+' <<<\"\$code\" | grep -v '^ogl::' | outside target"
  "scripts/setup --print demo against the list's demo rows|differ \"\$src/scripts/setup\" --print demo"
  "scripts/setup --print test against the list's test rows|differ \"\$src/scripts/setup\" --print test"
  "package lists written into scripts/setup|grep -E '^[[:space:]]*[a-z_]*packages=[(]' \"\$src/scripts/setup\""
  "find_dependency names of the package config not in the list|sed -n 's/^find_dependency(\\(.*\\))\$/\\1/p' \"\$build/oglConfig.cmake\" | outside cmake"
  "Requires of the pkg-config files not in the list|pc_field Requires | outside pc ruv ogl ogl-panel"
  "linker flags of the pkg-config files' Libs not in the list|pc_field Libs | grep '^-' | grep -v '^-[lL]' | outside pc"
  "Depends of the Debian package not in the list's run column|cpack_field DEPENDS | outside run"
  "Recommends of the Debian package not in the list's build column|cpack_field RECOMMENDS | outside build"
  "Debian packages of the list not installed here|{ column build; column run; } | not_installed"
  "pkg-config modules of the list pkg-config does not know|column pc | grep -v '^-' | unknown_modules"
)
for f in "$build/oglConfig.cmake" "$build/CPackConfig.cmake" "$build"/pkgconfig/ogl.pc; do
  [[ -f $f ]] || fail "$f is missing: configure $build with the install rules (OGL_INSTALL)"
done
failed=0
for c in "${cases[@]}"; do
  what=${c%%|*}
  found=$(set +o pipefail; eval "${c#*|}" || true)  # grep finding nothing is no error
  if [[ -n $found ]]; then
    echo "$name: $what: $(tr '\n' ' ' <<<"$found")"
    failed=1
  fi
done
[[ $failed -eq 0 ]] || exit 1
echo "$name: $(wc -l <<<"$rows") rows, and the build files, scripts/setup and the generated files agree with them"
