#!/usr/bin/env bash
# scripts/check-includes on small trees: each case writes its files (path, then what it
# includes) and says whether the check must pass.
set -u
check="$1"
failures=0

run_case() {
  local name="$1" expect="$2"
  shift 2
  local root
  root=$(mktemp -d)
  for spec in "$@"; do
    local file="${spec%%:*}" includes="${spec#*:}"
    mkdir -p "$root/$(dirname "$file")"
    : >"$root/$file"
    for target in $includes; do echo "#include \"$target\"" >>"$root/$file"; done
  done
  "$check" "$root" >"$root.out" 2>&1
  local status=$?
  if { [ "$expect" = pass ] && [ $status -ne 0 ]; } || { [ "$expect" = fail ] && [ $status -eq 0 ]; }; then
    echo "FAILED: $name (expected $expect, exit $status)"
    cat "$root.out"
    failures=$((failures + 1))
  fi
  rm -rf "$root" "$root.out"
}

run_case "every include points down" pass \
  "dialer/a.cpp:dialer/a.h contacts/c.h directory/d.h modem/m.h tui/t.h platform/p.h" "dialer/a.h:" \
  "contacts/c.h:directory/d.h" "directory/d.h:platform/p.h" "modem/m.h:tui/t.h platform/p.h" \
  "config/k.h:tui/t.h" "tui/t.h:platform/p.h" "platform/p.h:"
run_case "tests and benchmarks include anything" pass \
  "tests/x.cpp:dialer/a.h platform/p.h bench/b.h" "bench/b.h:dialer/a.h" "dialer/a.h:" "platform/p.h:"
run_case "a header and its .cpp are one module" pass \
  "platform/a.cpp:platform/a.h platform/b.h" "platform/a.h:" "platform/b.cpp:platform/b.h" "platform/b.h:"
run_case "tui includes dialer" fail "tui/t.cpp:dialer/a.h" "dialer/a.h:"
run_case "directory includes contacts" fail "directory/d.cpp:contacts/c.h" "contacts/c.h:"
run_case "modem includes config, beside it" fail "modem/m.cpp:config/k.h" "config/k.h:"
run_case "platform includes tests" fail "platform/p.cpp:tests/s.h" "tests/s.h:"
run_case "a folder with no place" fail "extra/e.cpp:platform/p.h" "platform/p.h:"
run_case "two modules through their .cpp files" fail \
  "platform/keyboard.cpp:platform/pump.h" "platform/keyboard.h:" \
  "platform/pump.cpp:platform/keyboard.h" "platform/pump.h:"
run_case "a circle of three headers" fail \
  "tui/a.h:tui/b.h" "tui/b.h:tui/c.h" "tui/c.h:tui/a.h"

[ $failures -eq 0 ] && echo "check-includes: every case as expected"
exit $((failures != 0))
