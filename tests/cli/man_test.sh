#!/usr/bin/env bash
# The manual page sbrep(1) against the tool: each command of `sbrep --help`
# with its synopsis, its options as `--help` lists them and as the page's
# "Options of" section describes them,
# the version, and a page that groff formats without a warning.
#
#   tests/cli/man_test.sh <sbrep> <man/sbrep.1>
set -uo pipefail
tool=$1
page=$2
failed=0
export LC_ALL=C.UTF-8  # the English usage: the option names are the same in both

options() { sed 's/\\-/-/g' | grep -oE -- '--[a-z][a-z-]*' | sort -u; }

# The commands as the overview's usage lists them, so that a new command
# without its part of the page fails here.
commands=$("$tool" --help | sed '/^examples:/q' | sed -n 's/^\(usage:\)\{0,1\} *sbrep \([a-z][a-z]*\) .*/\2/p')
for command in $commands; do
  if ! grep -qE "^\.B sbrep $command( |\$)" "$page"; then
    echo "FAILED: the manual page has no synopsis of $command"
    failed=1
  fi
  from_help=$("$tool" "$command" --help | options)
  from_page=$(sed -n "/^\.SS Options of $command\$/,/^\.S[SH]/p" "$page" | options)
  if [[ -z $from_help || $from_help != "$from_page" ]]; then
    echo "FAILED: the options of $command differ (< --help, > the manual page):"
    diff <(echo "$from_help") <(echo "$from_page")
    failed=1
  fi
done

version=$("$tool" --version | head -n 1)
if ! grep -qF "\"$version\"" "$page"; then
  echo "FAILED: the manual page does not name \"$version\" in its title line"
  failed=1
fi

# CJK glyphs are missing from groff's terminal fonts (man renders them anyway):
# every warning but the one about characters.
warnings=$(preconv "$page" | groff -man -ww -Wchar -Tutf8 -z 2>&1)
if [[ -n $warnings ]]; then
  echo "FAILED: groff warns about the manual page:"
  echo "$warnings"
  failed=1
fi
[[ $failed -eq 0 ]] && echo "man_test: the manual page and the tool agree"
exit $failed
