#!/usr/bin/env bash
# scripts/check-includes on small trees laid out in the project's own rooms (its
# cmake/layers.txt): each case writes its files (path, then what it includes) and says whether
# the check must pass. A case may give its own layer file with "layers:" and its lines.
#   check_includes_test.sh CHECK LAYER_FILE
set -u
check="$1"
layers="$2"
failures=0

run_case() {
  local name="$1" expect="$2"
  shift 2
  local root
  root=$(mktemp -d)
  mkdir -p "$root/cmake"
  cp "$layers" "$root/cmake/layers.txt"
  for spec in "$@"; do
    if [[ $spec == layers:* ]]; then
      printf '%b\n' "${spec#layers:}" >"$root/cmake/layers.txt"
      continue
    fi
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

# Headers of the rooms the cases include.
rooms="platform/host/h.h: platform/text/t.h: platform/files/f.h: platform/serial/s.h: platform/pc/p.h:
       platform/terminal/r.h: platform/headless/hl.h: platform/printing/pr.h: tui/screen.h: tui/menus.h:
       directory/directory.h: contacts/contacts.h: modem/dialing.h: config/settings/config_record.h:
       config/look/video_and_theme.h: config/tvconfig/tvconfig_program.h: dialer/dialer.h:"
read -r -a headers <<<"$(echo $rooms)"

run_case "every room includes what it uses, and through it" pass "${headers[@]}" \
  "dialer/a.cpp:contacts/contacts.h directory/directory.h modem/dialing.h tui/menus.h config/look/video_and_theme.h platform/printing/pr.h platform/text/t.h" \
  "contacts/c.cpp:directory/directory.h platform/files/f.h platform/pc/p.h" \
  "modem/m.cpp:platform/serial/s.h platform/files/f.h platform/host/h.h" \
  "config/tvconfig/k.cpp:config/look/video_and_theme.h config/settings/config_record.h tui/screen.h" \
  "tui/t.cpp:platform/pc/p.h platform/terminal/r.h" "platform/pc/q.cpp:platform/terminal/r.h platform/serial/s.h"
run_case "tests and benchmarks include anything" pass "${headers[@]}" \
  "tests/x.cpp:dialer/dialer.h platform/headless/hl.h bench/b.h" "bench/b.h:dialer/dialer.h"
run_case "a header and its .cpp are one module" pass "${headers[@]}" \
  "platform/files/a.cpp:platform/files/a.h platform/files/b.h" "platform/files/a.h:" \
  "platform/files/b.cpp:platform/files/b.h" "platform/files/b.h:"

# The models and the lines draw nothing, and reading contacts needs no modem.
run_case "directory includes tui/screen.h" fail "${headers[@]}" "directory/directory.cpp:tui/screen.h"
run_case "contacts include tui/menus.h" fail "${headers[@]}" "contacts/contacts.cpp:tui/menus.h"
run_case "modem includes tui/menus.h" fail "${headers[@]}" "modem/redial.cpp:tui/menus.h"
run_case "the settings record includes tui/screen.h" fail "${headers[@]}" "config/settings/config_file.cpp:tui/screen.h"
run_case "contacts include modem/dialing.h" fail "${headers[@]}" "contacts/contact_entry.h:modem/dialing.h"
run_case "tui includes dialer" fail "${headers[@]}" "tui/t.cpp:dialer/dialer.h"
run_case "directory includes contacts" fail "${headers[@]}" "directory/d.cpp:contacts/contacts.h"
run_case "modem includes the settings record" fail "${headers[@]}" "modem/m.cpp:config/settings/config_record.h"
run_case "the tvconfig program includes the dialer" fail "${headers[@]}" "config/tvconfig/k.cpp:dialer/dialer.h"
run_case "the PC includes the headless double" fail "${headers[@]}" "platform/pc/p.cpp:platform/headless/hl.h"
run_case "the host seam includes the PC" fail "${headers[@]}" "platform/host/h.cpp:platform/pc/p.h"
run_case "files include the terminal" fail "${headers[@]}" "platform/files/f.cpp:platform/terminal/r.h"
run_case "platform includes tests" fail "${headers[@]}" "platform/files/p.cpp:tests/s.h" "tests/s.h:"
run_case "a folder with no room" fail "${headers[@]}" "extra/e.cpp:platform/files/f.h"
run_case "a folder inside platform with no room" fail "${headers[@]}" "platform/e.cpp:platform/files/f.h"
run_case "two modules through their .cpp files" fail "${headers[@]}" \
  "platform/pc/keyboard.cpp:platform/pc/pump.h" "platform/pc/keyboard.h:" \
  "platform/pc/pump.cpp:platform/pc/keyboard.h" "platform/pc/pump.h:"
run_case "a circle of three headers" fail "${headers[@]}" "tui/a.h:tui/b.h" "tui/b.h:tui/c.h" "tui/c.h:tui/a.h"

# The layer file itself.
run_case "a room uses one listed after it" fail "layers:top low\nlow" "low/l.h:" "top/t.h:low/l.h"
run_case "a room uses one that is not there" fail "layers:low nowhere" "low/l.h:"
run_case "rooms in order" pass "layers:low\nmiddle low\ntop middle" "low/l.h:" "middle/m.h:low/l.h" \
  "top/t.h:middle/m.h low/l.h"

[ $failures -eq 0 ] && echo "check-includes: every case as expected"
exit $((failures != 0))
