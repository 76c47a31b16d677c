# Shared by scripts/run and scripts/test: install what a fresh Debian 12
# machine lacks, then configure and build a Release tree in build/.

KV9_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV9_BUILD="${KV9_BUILD:-$KV9_ROOT/build}"

KV9_PACKAGES=(
  build-essential cmake ninja-build pkg-config libmpfr-dev
  qtbase5-dev qtbase5-dev-tools
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool fonts-dejavu-core
)

kv9_install_missing() {
  local missing=()
  for p in "${KV9_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

kv9_build() {
  local gen=()
  [ -f "$KV9_BUILD/CMakeCache.txt" ] || gen=(-G Ninja)
  cmake -S "$KV9_ROOT" -B "$KV9_BUILD" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$KV9_BUILD" --parallel "$(nproc)"
}
