#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks that exactly the expected
# files are there, that the pages are the tree's own and the completion the one the build
# generated, and that the installed binaries run.
#     tests/install_test.sh CMAKE BUILD-DIR BINDIR MANDIR DATADIR WITH-GRF(0|1)
set -euo pipefail
cmake=$1 build=$2 bindir=$3 mandir=$4 datadir=$5 with_grf=$6
source_dir=$(cd "$(dirname "$0")/.." && pwd)

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix/usr" >/dev/null

expected=("usr/$bindir/grfedit" "usr/$mandir/man1/grfedit.1")
if [ "$with_grf" = 1 ]; then
  expected+=("usr/$bindir/grf" "usr/$mandir/man1/grf.1"
    "usr/$datadir/bash-completion/completions/grf")
fi
want=$(printf '%s\n' "${expected[@]}" | sort)
have=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
if [ "$have" != "$want" ]; then
  printf 'installed:\n%s\nexpected:\n%s\n' "$have" "$want"
  exit 1
fi

fail() {
  echo "$*"
  exit 1
}
cmp "$prefix/usr/$mandir/man1/grfedit.1" "$source_dir/man/grfedit.1"
[ -x "$prefix/usr/$bindir/grfedit" ] || fail "grfedit is not executable"

# The installed editor creates a form from empty input.
cd "$prefix"
"$prefix/usr/$bindir/grfedit" sales </dev/null >out.txt || fail "installed grfedit failed"
[[ $(<out.txt) == *$'\n'"Saving file: SALES.GRF" ]] || fail "grfedit did not save: $(cat out.txt)"
[ "$(wc -c <SALES.GRF)" -eq 768 ] || fail "SALES.GRF is not 768 bytes"

if [ "$with_grf" = 1 ]; then
  cmp "$prefix/usr/$mandir/man1/grf.1" "$source_dir/man/grf.1"
  cmp "$prefix/usr/$datadir/bash-completion/completions/grf" "$build/completion/grf.bash"
  version=$("$prefix/usr/$bindir/grf" --version)
  [[ $version == "grf "[0-9]* ]] || fail "grf --version printed: $version"
  "$prefix/usr/$bindir/grf" check --verbose SALES.GRF >check.txt || fail "installed grf failed"
  [ "$(cat check.txt)" = "SALES.GRF: ok" ] || fail "grf check printed: $(cat check.txt)"
fi
echo "installed and ran: ${expected[*]}"
