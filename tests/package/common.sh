# Shared by the package tests: a scratch folder removed on exit, failing with a message,
# quiet steps, and running the consumer program. Source it after setting `name`.
work=$(mktemp -d "${TMPDIR:-/tmp}/ogl-$name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$name: $*"
  exit 1
}

# Runs a command with its output kept in a log that shows only on failure.
quiet() {
  "$@" >"$work/step.log" 2>&1 || { tail -n 40 "$work/step.log"; fail "failed: $*"; }
}

need_display() {
  [[ -n ${DISPLAY:-} ]] || fail "needs an X display: run it through scripts/test or scripts/with-display"
}

# Runs a built consumer program, which must end with status 0 and say "consumer: ok".
run_consumer() {
  local out
  out=$(timeout 60 "$1" 2>&1) || { echo "$out"; fail "$1 failed"; }
  echo "$out"
  grep -qx "consumer: ok" <<<"$out" || fail "$1 did not say ok"
}

# Every relative link of the Markdown files under a folder ([text](target), pictures
# too) must name a file or folder that exists there; anchors are not checked. Prints
# how many links it followed.
check_links() {
  local root=$1 md target n=0 broken=()
  while IFS= read -r -d '' md; do
    while IFS= read -r target; do
      target=${target#](}
      target=${target%)}
      target=${target%% *}  # a title after the path
      target=${target%%#*}
      [[ -z $target || $target == *://* || $target == mailto:* ]] && continue
      n=$((n + 1))
      [[ -e $(dirname "$md")/$target ]] || broken+=("${md#"$root"/}: $target")
    done < <(grep -o '](\([^)]*\))' "$md" || true)
  done < <(find "$root" -name '*.md' -print0)
  [[ ${#broken[@]} -eq 0 ]] || fail "links that do not resolve: ${broken[*]}"
  echo "$name: $n relative links resolve under $root"
}
