# Shared by scripts/run, scripts/test and .ci/run: install what a fresh
# Debian 12 machine lacks, then configure and build a tree from the presets
# in CMakePresets.json (release in build/, tsan in build-tsan/, asan in
# build-asan/).

KV9_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV9_BUILD="${KV9_BUILD:-$KV9_ROOT/build}"

KV9_PACKAGES=(
  build-essential cmake ninja-build pkg-config libmpfr-dev libmpc-dev libboost-dev
  qtbase5-dev qtbase5-dev-tools
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool fonts-dejavu-core
  desktop-file-utils appstream libxtst-dev
  lintian openbox
)

# kv9_install_missing [PACKAGE...]: the packages given, or KV9_PACKAGES.
kv9_install_missing() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${KV9_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The release preset, in KV9_BUILD when that is set.
kv9_build() {
  (cd "$KV9_ROOT" && cmake --preset release -B "$KV9_BUILD")
  cmake --build "$KV9_BUILD" --parallel "$(nproc)"
}

# kv9_build_preset PRESET: configure and build the preset's tree (and only
# the targets its build preset names).
kv9_build_preset() {
  (cd "$KV9_ROOT" && cmake --preset "$1" && cmake --build --preset "$1" --parallel "$(nproc)")
}
