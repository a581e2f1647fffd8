#!/usr/bin/env bash
# Checks a built Debian package: exactly the expected files (dpkg-deb -c), a declared
# Depends when a binary loads shared libraries, and binaries that run from an extracted copy
# (dpkg-deb -x).
#     tests/deb_test.sh PACKAGE.deb
set -euo pipefail
deb=$1
fail() {
  echo "$deb: $*"
  exit 1
}

want=$(printf '%s\n' ./usr/bin/grf ./usr/bin/grfedit ./usr/share/man/man1/grf.1 \
  ./usr/share/man/man1/grfedit.1 ./usr/share/bash-completion/completions/grf | sort)
have=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$have" = "$want" ] || fail "$(printf 'carries:\n%s\nexpected:\n%s' "$have" "$want")"

# Each binary either loads nothing or the package depends on what it loads.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
depends=$(dpkg-deb -f "$deb" Depends)
for binary in grfedit grf; do
  if readelf -d "$scratch/root/usr/bin/$binary" 2>/dev/null | grep -q NEEDED; then
    [ -n "$depends" ] || fail "$binary loads shared libraries but the package declares no Depends"
  fi
done
# grf opens libpq at its first PostgreSQL source (Debian's libpq does not let it link
# statically), which dpkg-shlibdeps does not see: the package names libpq5 itself.
if readelf -d "$scratch/root/usr/bin/grf" | grep -q 'NEEDED.*libpq\.so\.5' ||
  grep -qa 'libpq\.so\.5' "$scratch/root/usr/bin/grf"; then
  [[ $depends == *libpq5* ]] || fail "grf loads libpq but the package does not depend on libpq5"
fi

cd "$scratch"
"$scratch/root/usr/bin/grfedit" sales </dev/null >out.txt || fail "grfedit failed: $(cat out.txt)"
[[ $(<out.txt) == *$'\n'"Saving file: SALES.GRF" ]] || fail "grfedit did not save: $(cat out.txt)"
"$scratch/root/usr/bin/grf" --version | grep -q '^grf [0-9]' || fail "grf --version failed"
[ "$("$scratch/root/usr/bin/grf" check -v SALES.GRF)" = "SALES.GRF: ok" ] || fail "grf check failed"
echo "$deb: carries every file${depends:+, depends on $depends}; its binaries run"
