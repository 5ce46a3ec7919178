#!/usr/bin/env bash
# Checks the generated kyr(1) page: groff reads it without a warning, man renders it, and
# it holds every command of the tool that generated it and the pattern syntax.
# Usage: check-man.sh PAGE KYR
set -euo pipefail
page=$1
kyr=$2

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff warns about $page:"; echo "$warnings"; exit 1; }

text=$(MANWIDTH=80 man -l "$page" 2>&1 | col -b)
for section in NAME SYNOPSIS DESCRIPTION COMMANDS "HELP TOPICS" "EXIT STATUS" EXAMPLES; do
  grep -q "^$section\$" <<<"$text" || { echo "no section $section in $page"; exit 1; }
done
# Every command's usage, as `kyr help` lists it, has its own heading.
commands=$("$kyr" help | sed -n '/^commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p')
[ -n "$commands" ] || { echo "kyr help listed no command"; exit 1; }
for c in $commands; do
  grep -q "^   kyr $c\\b" <<<"$text" || { echo "command $c is missing from $page"; exit 1; }
done
# The grep options and the pattern syntax read as in `kyr grep --help`.
grep -q '^       -i  *ignore case' <<<"$text" || { echo "grep's -i option is missing"; exit 1; }
grep -q 'a character stands for itself' <<<"$text" || { echo "pattern syntax is missing"; exit 1; }
echo "manual page: $(wc -l <<<"$text") lines, $(wc -w <<<"$commands") commands, no groff warning"
