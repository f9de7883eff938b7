#!/usr/bin/env bash
# The manual pages render without a warning, name the version the programs report, and show
# every command and option that the programs' --help shows, so that the two cannot drift.
#
#   man_pages_test.sh SOURCE_DIR BIN_DIR
set -uo pipefail
source_dir=$1
bin_dir=$2
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

if ! command -v man >/dev/null; then
  echo "SKIPPED: man is not installed (Debian package man-db; scripts/setup.sh installs it)"
  exit 77
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# render PAGE: the page as text, wide enough that no option is broken across lines.
render() { MANWIDTH=400 man -l "$1" 2>/dev/null; }

# section TEXT NAME: the lines of section NAME of a rendered page.
section() { awk -v name="$2" '/^[A-Z][A-Z ]*$/ { inside = ($0 == name); next } inside' <<<"$1"; }

# options HELP: every option that a --help text lists, one a line.
options() {
  sed -n '/^Options:/,/^$/p' <<<"$1" | grep -oE '(^|[ ,])--?[A-Za-z?][A-Za-z-]*' | tr -d ' ,' |
    grep -v '^-?$' | sort -u
}

# shows TEXT OPTION: OPTION appears in TEXT as a word of its own.
shows() { grep -qE -- "(^|[^-[:alnum:]])$2([^-[:alnum:]]|\$)" <<<"$1"; }

version=$("$bin_dir/kestrel" --version | awk '{ print $2 }')

for page in kestrel kestrel-dvdcheck; do
  file=$source_dir/docs/$page.1
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page.1 renders with warnings:"$'\n'"$warnings"
  grep -q "^\.TH .* \"Kestrel $version\" " "$file" ||
    fail "$page.1: its .TH line does not name \"Kestrel $version\", the version of the program"
done

text=$(render "$source_dir/docs/kestrel.1")
synopsis=$(section "$text" SYNOPSIS)
help=$("$bin_dir/kestrel" --help)
commands=$(sed -n '/^Commands/,/^$/p' <<<"$help" | awk '/^  [a-z]/ { print $1 }')
[[ -n $commands ]] || fail "kestrel --help lists no commands under 'Commands'"
for command in $commands; do
  grep -q "^ *kestrel $command " <<<"$synopsis" || fail "kestrel.1: SYNOPSIS has no 'kestrel $command'"
  for option in $(options "$("$bin_dir/kestrel" "$command" --help)"); do
    shows "$text" "$option" || fail "kestrel.1: 'kestrel $command' option $option is not described"
  done
done
for option in $(options "$help"); do
  shows "$text" "$option" || fail "kestrel.1: option $option of kestrel is not described"
done

text=$(render "$source_dir/docs/kestrel-dvdcheck.1")
for option in $(options "$("$bin_dir/kestrel-dvdcheck" --help)"); do
  shows "$text" "$option" || fail "kestrel-dvdcheck.1: option $option is not described"
done

((failures == 0)) || exit 1
echo "manual pages: rendered without warnings, every command and option described"
