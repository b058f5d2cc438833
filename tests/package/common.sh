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
