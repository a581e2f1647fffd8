#!/usr/bin/env bash
# Installs the pinned vega and vega-lite of tests/vega/package-lock.json into a folder of
# the build tree with `npm ci`, for the export tests. The build runs it again only when the
# lockfile or package.json changes; STAMP is touched once the packages are all there.
#     tests/vega/install_modules.sh NPM DIR STAMP
set -euo pipefail
npm=$1 dir=$2 stamp=$3
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$dir"
cp "$here/package.json" "$here/package-lock.json" "$dir/"
rm -f "$stamp"
if ! (cd "$dir" && "$npm" ci --no-audit --no-fund --fetch-retries=1 >npm-ci.log 2>&1); then
  tail -n 20 "$dir/npm-ci.log" >&2
  echo "npm ci could not install the pinned vega packages into $dir (is the npm registry" \
    "reachable?); the export tests need them: see $dir/npm-ci.log, or configure with" \
    "-DGRF_VEGA_MODULES=DIR naming a folder where npm ci already ran" >&2
  exit 1
fi
touch "$stamp"
