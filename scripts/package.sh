#!/usr/bin/env bash
# Builds the Debian package of the game: build-package/package/quonzel_<version>_<arch>.deb
# (CPack's DEB generator; the dependencies come from dpkg-shlibdeps, and the
# font from fonts-dejavu-core), then checks it with lintian, which must
# report no error.
# Usage: scripts/package.sh [build-dir]   (an existing build directory is used as it is configured)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
build="${1:-$root/build-package}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  # A fresh package build takes Debian's hardening flags, and builds only
  # what the package holds (not the tests) before packaging.
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUONZEL_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DCMAKE_C_FLAGS="$CFLAGS $CPPFLAGS" -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
fi
cmake --build "$build" --target quonzel documents -j "$(nproc)"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/package/quonzel_*.deb)"
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb"
