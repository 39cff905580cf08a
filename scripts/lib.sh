# Shared by scripts/run and scripts/test: install what is missing, configure and build.
# Sourced, not run.

QUELVAR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# What building and running the two programs needs (scripts/run), then what only the tests and
# benchmarks need on top (scripts/test installs both lists).
QUELVAR_RUN_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    fonts-dejavu-core fontconfig
)
QUELVAR_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev clang-format
    valgrind desktop-file-utils lintian appstream man-db
)
QUELVAR_PACKAGES=("${QUELVAR_RUN_PACKAGES[@]}" "${QUELVAR_TEST_PACKAGES[@]}")
# Only the user journeys' stage of scripts/test needs these: an X server, a window manager, X
# input, xwininfo and xprop, and ImageMagick's import for pictures of the screen; for the Wayland
# journey a compositor and Qt's Wayland plugin.
QUELVAR_JOURNEY_PACKAGES=(xvfb openbox xdotool x11-utils imagemagick)
QUELVAR_WAYLAND_JOURNEY_PACKAGES=(weston qt6-wayland)

quelvar_missing_packages() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
    done
}

quelvar_install() {
    local missing
    missing=$(quelvar_missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # shellcheck disable=SC2086
    $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}

quelvar_build() { # build-dir [cmake options...]
    local dir=$1
    shift
    cmake -S "$QUELVAR_ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# Only the two programs (and the catalogues they load). A new tree is made without tests and
# benchmarks, which need packages running does not; a tree that is there keeps its options.
quelvar_build_programs() { # build-dir
    local dir=$1
    local options=()
    [ -f "$dir/CMakeCache.txt" ] || options=(-DBUILD_TESTING=OFF)
    cmake -S "$QUELVAR_ROOT" -B "$dir" "${options[@]}" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" --target quelvar addin-host
}
