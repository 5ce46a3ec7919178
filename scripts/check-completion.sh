#!/usr/bin/env bash
# Drives the generated bash completion for kyr in a real bash: commands, options, help
# topics, `call` functions and file names complete.
# Usage: check-completion.sh SCRIPT
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/alpha.csv" "$work/beta.txt"
mkdir "$work/adir"

fails=0
# complete WORDS... : what _kyr offers for the last word of "WORDS".
complete_words() {
  (cd "$work" && bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _kyr; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' bash "$script" "$@")
}
expect() {
  local want=$1; shift
  local got
  got=$(complete_words "$@")
  got=${got% }
  if [ "$got" != "$want" ]; then
    echo "completing '$*': got '$got', want '$want'"
    fails=$((fails + 1))
  fi
}

expect "grep" kyr gre
expect "copy copytree" kyr copy
expect "--help --version" kyr --
expect "--encoding" kyr grep --enc
expect "--desc --encoding --find --header --help --numeric --sort --xml" kyr table --
expect "patterns" kyr help pat
expect "StripLTBlanks" kyr call StripLTB
expect "adir alpha.csv" kyr table a
expect "beta.txt" kyr grep x b
[ "$fails" -eq 0 ] || exit 1
echo "bash completion: commands, options, topics, functions and files complete"
