#!/usr/bin/env bash
# Installs the Debian packages TALO needs that this machine lacks; `make demo`
# and `make test` run it first, so a bare Debian machine with make and git
# gets the rest by itself.
#   scripts/install-packages.sh demo   what `make demo` needs (compiler, CMake, OpenSSL, nlohmann-json)
#   scripts/install-packages.sh test   that and what `make test` needs besides
# Run as root (or through sudo); packages already installed are left alone.
set -euo pipefail

demo_packages=(make cmake g++ libssl-dev nlohmann-json3-dev)
# Ninja only speeds builds up; clang builds the fuzzers and the clang build,
# its runtime library holds libFuzzer; curl talks to talo-sim in its tests.
# libedit-dev (found through pkg-config) gives talo line editing at the
# keyboard; tmux drives that prompt in the terminal tests.
test_packages=(ninja-build clang libclang-rt-14-dev libgtest-dev libgmock-dev
               libbenchmark-dev libexpat1-dev curl pkg-config libedit-dev tmux)
# man renders the generated manual pages in their test; jq and python3 read
# talo's JSON output in the end-to-end cases, as the programs that drive it do;
# lintian (and file) check the Debian packages cpack makes.
test_packages+=(man-db jq python3 lintian file)

case "${1:-test}" in
  demo) wanted=("${demo_packages[@]}") ;;
  test) wanted=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [demo|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi
echo "Installing the Debian packages this needs and the machine lacks: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "$0: not root and no sudo: install them as root (apt-get install ${missing[*]}), then run this again" >&2
    exit 1
  fi
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
