#!/usr/bin/env bash
# The tel: and callto: link handler as a desktop sees it: `cmake --install` of the build into
# a scratch prefix, the desktop database updated as the Debian package's postinst does, and
# xdg-mime and gio asked, with a scratch XDG_DATA_HOME and XDG_CONFIG_HOME, which
# application opens each kind of link.
#   link_handler_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
entry=$prefix/share/applications/telvanto.desktop
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

[ -s "$entry" ] || fail "cmake --install puts no share/applications/telvanto.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate finds faults in telvanto.desktop"
grep -qx 'Terminal=true' "$entry" || fail "telvanto.desktop does not open a terminal"
grep -qx 'Exec=telvanto %u' "$entry" || fail "telvanto.desktop does not hand the link to telvanto"
update-desktop-database "$prefix/share/applications"

# Only the scratch folders: the machine's own handlers and choices stay out of it. The
# program is found along PATH, as GLib wants of an application it offers.
export XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_DATA_DIRS=$prefix/share
export PATH=$prefix/bin:$PATH
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
for scheme in tel callto; do
  type=x-scheme-handler/$scheme
  default=$(xdg-mime query default "$type" 2>&1) || true
  [ "$default" = telvanto.desktop ] || fail "xdg-mime query default $type: '$default'"
  listed=$(gio mime "$type" 2>&1) || true
  grep -q "Default application for .$type.: telvanto.desktop" <<<"$listed" || fail "gio mime $type: $listed"
  grep -qP '^\ttelvanto.desktop$' <<<"$listed" || fail "gio mime $type registers no telvanto.desktop: $listed"
done
# Not every scheme: a mailto: link is none of ours.
mailto=$(xdg-mime query default x-scheme-handler/mailto 2>&1) || true
[ "$mailto" != telvanto.desktop ] || fail "telvanto.desktop claims mailto: links"
# The installed program takes the link as a number to look up: its usage says so.
"$prefix/bin/telvanto" --help | grep -q 'telvanto tel:NUMBER' || fail "the installed telvanto knows no tel: links"
[ "$failed" = 0 ] && echo "ok: telvanto.desktop opens tel: and callto: links"
exit "$failed"
