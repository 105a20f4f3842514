#!/usr/bin/env bash
# Makes sure the Debian packages for what you want to do are installed:
#   scripts/deps.sh GROUP...   with GROUP one of
#     run          what the programs use when running (the CUPS library, loaded to print;
#                  libphonenumber, loaded to dial, import and export; the tz database,
#                  whose zone's country is the home region where the locale gives none)
#     build        compiling the programs (the `release` preset)
#     test         the unit and end-to-end tests (the `dev` and `sanitize` presets)
#     fuzz         the libFuzzer targets (the `fuzz` preset): clang and its runtimes
#     package      the Debian package (scripts/package, scripts/check-package)
#     bench        the benchmarks' comparison program, abook
#     screenshots  the README's pictures (scripts/screenshots): a virtual X display and xterm
#     fresh        the fresh-machine check (scripts/check-fresh-machine): debootstrap makes a
#                  minimal Debian root, tmux is the terminal the sample runs in
# As root it installs what is missing; otherwise it says what to install and stops.
set -euo pipefail

packages=()
want_locales=0
for group in "$@"; do
  case $group in
    run) packages+=(libcups2 libphonenumber8 tzdata) ;;
    # nlohmann-json3-dev reads baresip's messages; libsystemd-dev gives sd-bus's header (the
    # library itself is loaded only when a port names ModemManager).
    build) packages+=(cmake ninja-build g++ libcups2-dev libphonenumber-dev nlohmann-json3-dev libsystemd-dev) ;;
    # pkg-config finds libvterm; socat makes the null-modem cable, util-linux has prlimit,
    # setpriv and unshare; cups and cups-client run a private print server; man-db and
    # groff check the manual pages; ncurses-bin has tic, which compiles the terminfo entries of
    # the terminal tests; scripts/check-includes is Python, and scripts/check-format runs
    # clang-format. The lines' tests run xdg-open (xdg-utils), baresip against SIPp
    # (sip-tester), and ModemManager on a private bus (modemmanager, dbus).
    # The phone-number tests read the home region from the en_US.UTF-8 and de_DE.UTF-8 locales
    # and from tzdata's zones; xdg-utils, libglib2.0-bin (gio) and desktop-file-utils check
    # the tel: link handler. khard and abook read the vCard export back, as the address books
    # it is made for. radicale, vdirsyncer and khard are the CardDAV server, the sync and the
    # second writer of the vdir tests; curl puts cards to the server.
    test)
      want_locales=1
      packages+=(locales tzdata pkg-config libgtest-dev libvterm-dev socat util-linux cups cups-client man-db groff-base
                 python3 clang-format xdg-utils libglib2.0-bin desktop-file-utils khard abook baresip-core sip-tester
                 modemmanager dbus radicale vdirsyncer curl ncurses-bin)
      ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    # CPack works out the package's library dependencies with dpkg-shlibdeps (dpkg-dev) on the
    # files that file(1) calls programs; scripts/check-package looks the pages up with man.
    package) packages+=(dpkg-dev file man-db) ;;
    bench) packages+=(abook) ;;
    screenshots) packages+=(xvfb xauth xterm xdotool imagemagick fonts-dejavu-core) ;;
    fresh) packages+=(debootstrap tmux) ;;
    *)
      echo "deps.sh: unknown group '$group' (run, build, test, fuzz, package, bench, screenshots, fresh)" >&2
      exit 2
      ;;
  esac
done
if [ ${#packages[@]} -eq 0 ]; then
  echo "usage: scripts/deps.sh GROUP... (run, build, test, fuzz, package, bench, screenshots, fresh)" >&2
  exit 2
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The locales the phone-number tests read the home region from, made when missing.
make_locales() {
  [ "$want_locales" = 1 ] || return 0
  local wanted
  for wanted in en_US de_DE; do
    locale -a 2>/dev/null | grep -qix "$wanted.utf-\?8" && continue
    if [ "$(id -u)" -ne 0 ]; then
      echo "Missing locale $wanted.UTF-8: sudo localedef -i $wanted -f UTF-8 $wanted.UTF-8" >&2
      return 1
    fi
    localedef -i "$wanted" -f UTF-8 "$wanted.UTF-8"
  done
}

if [ ${#missing[@]} -eq 0 ]; then
  make_locales
  exit 0
fi

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}" >/dev/null
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
make_locales
