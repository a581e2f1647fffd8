#!/usr/bin/env bash
# Lints man pages with groff, failing on any warning, and checks that each has the
# sections a reader looks for.
#     tests/lint_man_pages.sh GROFF PAGE...
set -u
groff=$1
shift
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES)
status=0
for page in "$@"; do
  warnings=$("$groff" -man -ww -z "$page" 2>&1)
  if [ $? -ne 0 ] || [ -n "$warnings" ]; then
    printf '%s: groff warns:\n%s\n' "$page" "$warnings"
    status=1
  fi
  for section in "${sections[@]}"; do
    if ! grep -qx "\.SH \"\{0,1\}$section\"\{0,1\}" "$page"; then
      echo "$page: no $section section"
      status=1
    fi
  done
done
exit $status
