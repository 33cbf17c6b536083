# bash completion for sbrep: its commands, each command's options and the
# values of --statement; files for SOURCE and FILE, folders for --out.
# Installed as share/bash-completion/completions/sbrep; tests/cli holds the
# lists below to the tool's --help.

_sbrep() {
  local cur prev words cword
  _init_completion -s 2>/dev/null || {
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
  }
  local commands="export check show reg help"
  if ((cword == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$cur")
    return
  fi
  local command=${words[1]} options=""
  case $command in
    export) options="--out -o --name --code --period --namespace-base --registry --dry-run -n --no-clobber --help -h" ;;
    check) options="--json --strict --help -h" ;;
    show) options="--statement --help -h" ;;
    reg) options="--integer --product --registry --help -h" ;;
    help)
      ((cword == 2)) && mapfile -t COMPREPLY < <(compgen -W "export check show reg" -- "$cur")
      return
      ;;
    *) return ;;
  esac
  case $prev in
    --statement)
      mapfile -t COMPREPLY < <(compgen -W "balance income" -- "$cur")
      return
      ;;
    --out | -o)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --registry)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --name | --code | --period | --namespace-base | --product) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ $command == reg && $cword -eq 2 ]]; then
    mapfile -t COMPREPLY < <(compgen -W "get put delete names" -- "$cur")
  elif [[ $command != reg ]]; then
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _sbrep sbrep
