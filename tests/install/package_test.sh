#!/bin/sh
# package_test.sh BUILD_DIR: makes the Debian packages of the build with
# cpack and checks them as a distribution would: two packages, talo
# recommending talo-sim, stripped programs, compressed pages, the licence
# and changelog in each, and lintian reporting no error and no warning.
# Exit 77 (skipped) where cpack, dpkg-deb or lintian is missing.
set -u
build=$1
for tool in cpack dpkg-deb lintian file; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >cpack.log 2>&1); then
  cat "$scratch/cpack.log"
  exit 1
fi
for package in talo talo-sim; do
  deb=$(ls "$scratch/${package}"_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] || { fail "no $package package"; continue; }
  dpkg-deb -c "$deb" >"$scratch/$package.list"
  mkdir -p "$scratch/$package"
  dpkg-deb -x "$deb" "$scratch/$package"
  root="$scratch/$package/usr"
  [ -x "$root/bin/$package" ] || fail "$package lacks /usr/bin/$package"
  file "$root/bin/$package" | grep -q "not stripped" && fail "/usr/bin/$package is not stripped"
  [ -f "$root/share/man/man1/$package.1.gz" ] || fail "$package lacks its page, compressed"
  for doc in copyright changelog.gz; do
    [ -f "$root/share/doc/$package/$doc" ] || fail "$package lacks /usr/share/doc/$package/$doc"
  done
  warnings=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' | grep '^[EW]:')
  [ -z "$warnings" ] || fail "lintian on $package: $warnings"
done
[ -f "$scratch/talo/usr/share/bash-completion/completions/talo" ] || fail "talo lacks its completion"
[ -f "$scratch/talo-sim/usr/share/doc/talo/examples/demo.sh" ] || fail "talo-sim lacks the examples"
deb=$(ls "$scratch"/talo_*.deb | head -n 1)
dpkg-deb -f "$deb" Recommends | grep -qx "talo-sim" || fail "talo does not recommend talo-sim"
dpkg-deb -f "$deb" Maintainer | grep -q "localhost" && fail "the maintainer is a local address"

[ "$failures" -eq 0 ] || exit 1
echo "packages: all checks passed"
