# Bash completion for grf: its subcommands, each subcommand's options, and graph form
# files (*.GRF, any case) and folders where a form is expected. Each subcommand's options
# are listed once, in _grf_options.

# Prints the options of the subcommand $1, or nothing when $1 is not one.
_grf_options() {
  case $1 in
    show) echo "--help" ;;
    json) echo "--pretty --help" ;;
    check) echo "-v --verbose --help" ;;
    upgrade) echo "--dry-run --help" ;;
    set) echo "--dry-run -q --quiet --help" ;;
    diff) echo "--bytes --help" ;;
    new) echo "--from-json --help" ;;
    preview) echo "-o --output --help" ;;
    data) echo "--data --table --query --format --separator --strict -o --output --help" ;;
    render) echo "--data --table --query --separator --strict -o --output --format --size --help" ;;
    export) echo "--data --table --query --inline --transforms -o --output --help" ;;
    *) return 1 ;;
  esac
}

# Sets COMPREPLY to the folders and the files matching any of the globs $2... that start
# with $1 (every file for the glob '*').
_grf_files() {
  local IFS=$'\n' cur=$1 glob
  shift
  if [[ $1 == '*' ]]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  else
    COMPREPLY=($(compgen -d -- "$cur"))
    for glob; do
      COMPREPLY+=($(compgen -f -X "!$glob" -- "$cur"))
    done
  fi
  compopt -o filenames 2>/dev/null
  return 0
}

_grf() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local subcommand= i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if _grf_options "${COMP_WORDS[i]}" >/dev/null; then
      subcommand=${COMP_WORDS[i]}
      break
    fi
  done

  if [[ -z $subcommand ]]; then
    COMPREPLY=($(compgen -W "show json check upgrade set diff new preview data render export --help --version" -- "$cur"))
    return 0
  fi
  # After set's type= (bash breaks the word at "="): the types' short names, as grf data
  # prints them.
  if [[ $subcommand == set ]]; then
    local key=
    if [[ $cur == = ]]; then
      key=$prev cur=
    elif [[ $prev == = ]]; then
      key=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    if [[ ${key,,} == type || ${key,,} == graph_type ]]; then
      COMPREPLY=($(compgen -W "bar pie line scatter step regression" -- "$cur"))
      return 0
    fi
  fi
  case $prev in
    --from-json)
      _grf_files "$cur" '*.[Jj][Ss][Oo][Nn]'
      [[ -z $cur || $cur == - ]] && COMPREPLY+=(-) # standard input
      return 0
      ;;
    -o | --output)
      if [[ $subcommand == data || $subcommand == export ]]; then
        _grf_files "$cur" '*'
      elif [[ $subcommand == render ]]; then
        _grf_files "$cur" '*.[Ss][Vv][Gg]' '*.[Pp][Nn][Gg]' '*.[Pp][Dd][Ff]'
      else
        _grf_files "$cur" '*.[Ss][Vv][Gg]'
      fi
      return 0
      ;;
    --data)
      _grf_files "$cur" '*'
      [[ -z $cur || $cur == - ]] && COMPREPLY+=(-) # standard input
      return 0
      ;;
    --format)
      if [[ $subcommand == render ]]; then
        COMPREPLY=($(compgen -W "svg png pdf" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "csv json" -- "$cur"))
      fi
      return 0
      ;;
    --table | --query | --separator | --size)
      return 0
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_grf_options "$subcommand")" -- "$cur"))
    return 0
  fi
  _grf_files "$cur" '*.[Gg][Rr][Ff]'
}

complete -F _grf grf
