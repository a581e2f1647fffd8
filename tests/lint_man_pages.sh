#!/usr/bin/env bash
# Lints man pages with groff, failing on any warning, and checks that each has the
# sections a reader looks for. In a page with a COMMANDS section, every subcommand its
# SYNOPSIS names (".B PROGRAM NAME") must start a tagged paragraph of the rendered page: a
# paragraph that runs on into the next subcommand's entry is a failure.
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
  if grep -qx '\.SH COMMANDS' "$page"; then
    rendered=$("$groff" -man -Tutf8 -P-cbou "$page" 2>/dev/null |
      sed -n '/^COMMANDS$/,/^[A-Z]/{/^[A-Z]/d;p}')
    for name in $(sed -n 's/^\.B [a-z][a-z]* \([a-z][a-z-]*\).*/\1/p' "$page" | sort -u); do
      if ! grep -qE "^ {7}$name( |\$)" <<<"$rendered"; then
        echo "$page: $name is not its own paragraph under COMMANDS"
        status=1
      fi
    done
  fi
done
exit $status
