#!/usr/bin/env bash
# Drives grf's bash completion as bash does: loads it, finds the function that
# `complete -p grf` names, and checks what it offers for each command line in the table;
# given grf, also that the type names it offers are the ones grf lists.
#     bash tests/completion_test.sh COMPLETION-FILE [GRF]
set -u
source "$1"
grf=${2:-}

registered=$(complete -p grf) || {
  echo "no completion registered for grf"
  exit 1
}
function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$registered")
[ -n "$function" ] || {
  echo "unexpected registration: $registered"
  exit 1
}

# A folder with forms of both cases, other files and a subfolder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir sub
touch SALES.GRF old.grf notes.txt a.json pic.svg pic.PNG page.pdf "two words.GRF"

# Prints the sorted offers for the words given, the last one being completed.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" grf "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|'
}

failures=0
# The words on the line (the last one is being completed) | the offers, sorted, |-joined.
while IFS= read -r line && IFS= read -r want; do
  # The dot keeps a last, empty word from being dropped.
  IFS='|' read -r -a words <<<"$line|."
  unset 'words[-1]'
  have=$(offers "${words[@]}")
  if [ "$have" != "$want" ]; then
    echo "grf completion of '${words[*]}': offered '$have', expected '$want'"
    failures=$((failures + 1))
  fi
done <<'EOF_CASES'
grf|
--help|--version|check|data|diff|export|json|new|preview|render|set|show|sql|upgrade
grf|c
check
grf|--
--help|--version
grf|json|--
--help|--pretty
grf|check|-
--help|--verbose|-v
grf|new|--
--from-json|--help
grf|upgrade|--
--dry-run|--help
grf|set|-
--dry-run|--help|--quiet|-q
grf|set|SALES.GRF|
SALES.GRF|old.grf|sub|two words.GRF
grf|set|SALES.GRF|type|=
bar|line|pie|regression|scatter|step
grf|set|SALES.GRF|Graph_Type|=|re
regression
grf|set|SALES.GRF|type|=|s
scatter|step
grf|set|SALES.GRF|page_title|=|S
SALES.GRF
grf|diff|--
--bytes|--help
grf|preview|SALES.GRF|-
--help|--output|-o
grf|show|
SALES.GRF|old.grf|sub|two words.GRF
grf|check|-v|SALES.GRF|
SALES.GRF|old.grf|sub|two words.GRF
grf|upgrade|S
SALES.GRF
grf|new|--from-json|
-|a.json|sub
grf|new|--from-json|a.json|
SALES.GRF|old.grf|sub|two words.GRF
grf|preview|SALES.GRF|-o|
pic.svg|sub
grf|preview|SALES.GRF|--output|p
pic.svg
grf|data|SALES.GRF|--
--data|--data-format|--format|--help|--max-categories|--output|--push-down|--query|--separator|--strict|--table|--threads|--timeout
grf|data|SALES.GRF|--timeout|

grf|data|SALES.GRF|--data|
-|SALES.GRF|a.json|notes.txt|old.grf|page.pdf|pic.PNG|pic.svg|sub|two words.GRF
grf|data|SALES.GRF|--format|
csv|json
grf|data|SALES.GRF|--data|postg
postgresql://
grf|data|SALES.GRF|--timeout|

grf|render|SALES.GRF|--data-format|
csv|dbf|json|ndjson|sqlite|tsv
grf|export|SALES.GRF|--data-format|n
ndjson
grf|data|SALES.GRF|--push-down|
always|auto|never
grf|render|SALES.GRF|--push-down|a
always|auto
grf|export|SALES.GRF|--push-down|n
never
grf|data|SALES.GRF|-o|n
notes.txt
grf|render|SALES.GRF|-o|
page.pdf|pic.PNG|pic.svg|sub
grf|render|SALES.GRF|--format|p
pdf|png
grf|render|SALES.GRF|--s
--scale|--separator|--size|--strict
grf|export|SALES.GRF|--
--data|--data-format|--data-url|--help|--inline|--max-categories|--output|--push-down|--query|--separator|--strict|--table|--threads|--timeout|--transforms
grf|export|SALES.GRF|-o|n
notes.txt
grf|export|SALES.GRF|--data-url|

grf|sql|SALES.GRF|--table|

grf|render|SALES.GRF|--size|

grf|nosuch|
--help|--version|check|data|diff|export|json|new|preview|render|set|show|sql|upgrade
EOF_CASES
# The short names grf set lists when it refuses a type are the ones offered after type=.
if [ -n "$grf" ]; then
  echo '{}' | "$grf" new --from-json - LIST.GRF >/dev/null
  listed=$("$grf" set LIST.GRF type=none 2>&1 | grep -o '([a-z]*)' | tr -d '()' | LC_ALL=C sort |
    paste -sd '|')
  offered=$(offers grf set LIST.GRF type =)
  if [ -z "$listed" ] || [ "$listed" != "$offered" ]; then
    echo "grf set lists the types '$listed', the completion offers '$offered'"
    failures=$((failures + 1))
  fi
fi

[ "$failures" -eq 0 ] && echo "grf completion: every case offered what it should"
exit $((failures > 0))
