#!/usr/bin/env bash
# Installs what Dimmerling needs on Debian 12 or 13 and builds it into build/.
# Usage: scripts/setup.sh [run|test|packages]
#   run       builds the program and what `cmake --install build` needs, no tests
#   test      installs the packages the tests need too, and builds everything
#   packages  installs the packages the tests need, and builds nothing
#             (scripts/in-debian.sh, before it takes the network away)
#   (none)    builds everything
# Package names stay those both releases have: no version in a name.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
case $mode in
    run | test | packages | "") ;;
    *) sed -n '2,/^# Package/s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
esac

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6
          libgl-dev libxcb1-dev dbus)
# The README's `cpack -G DEB`: CPack asks `file` which files are programs
# (build-essential brings dpkg-shlibdeps).
packages+=(file)
# From Debian 13 on, LayerShellQt is built for Qt 6: the gauge then sits natively
# at the screen's edge of a layer-shell compositor (sway and its kin).
release=$(. /etc/os-release && echo "${VERSION_ID:-99}")
native_wayland=yes
[ "$release" -ge 13 ] 2>/dev/null || native_wayland=
[ -z "$native_wayland" ] || packages+=(liblayershellqtinterface-dev libwayland-dev qt6-wayland)
if [ "$mode" = test ] || [ "$mode" = packages ]; then
    packages+=(python3-dbusmock python3-pytest umockdev upower xvfb openbox xcompmgr xdotool x11-utils x11-xserver-utils wmctrl qt6ct xfce4-panel xfwm4 jwm i3-wm fluxbox
               imagemagick trayer libglib2.0-bin desktop-file-utils appstream weston qt6-wayland)
    # tests/install: the Debian package's checks and the man page.
    packages+=(lintian man-db)
    # scripts/harden.sh: libFuzzer needs clang; then the static checkers.
    packages+=(clang libclang-rt-dev clang-tidy cppcheck)
    # scripts/coverage.sh
    packages+=(gcovr)
    # tests/wayland/sway-test.sh: a headless sway starts the native gauge.
    [ -z "$native_wayland" ] || packages+=(sway grim foot wtype xwayland)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

[ "$mode" != packages ] || exit 0

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "$mode" = run ]; then
    # The gauge and what `cmake --install build` installs beside it: the tests
    # and benchmarks are more than half the work, and starting needs none.
    cmake --build build --parallel "$(nproc)" --target dimmerling dimmerling_dist
else
    cmake --build build --parallel "$(nproc)"
fi
