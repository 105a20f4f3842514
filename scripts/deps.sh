#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed.
# As root it installs what is missing; otherwise it says what to install and stops.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libvterm-dev tmux util-linux libcups2-dev cups cups-client man-db dpkg-dev socat)
# Phone numbers: libphonenumber (with ICU and protobuf); the tests dial from the en_US.UTF-8
# and de_DE.UTF-8 locales.
packages+=(libphonenumber-dev locales)
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
packages+=(clang libclang-rt-14-dev)
# abook: the ncurses address book the benchmarks measure telvanto against.
[ "${TELVANTO_WITH_BENCH:-0}" = 1 ] && packages+=(libbenchmark-dev abook)
[ "${TELVANTO_WITH_SCREENSHOTS:-0}" = 1 ] && packages+=(xvfb xauth xterm xdotool imagemagick fonts-dejavu-core)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# The locales the phone-number tests read the home region from, made when missing.
make_locales() {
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
