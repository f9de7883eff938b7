#!/usr/bin/env bash
# The bash completion of kestrel and kestrel-dvdcheck, called as bash calls it: each case is a
# command line with the cursor at its end, split into COMP_WORDS the way readline splits it
# (':' and '=' are words of their own), and the completions it must give.
#
#   completion_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1

helpers=${BASH_COMPLETION:-/usr/share/bash-completion/bash_completion}
if [[ ! -r $helpers ]]; then
  echo "SKIPPED: $helpers is missing (Debian package bash-completion; scripts/setup.sh installs it)"
  exit 77
fi
# bash_completion only loads in an interactive-looking shell; its helpers are what we need.
BASH_COMPLETION_VERSINFO=() source "$helpers" 2>/dev/null || true
source "$source_dir/packaging/kestrel.bash-completion"
compopt() { :; }   # outside a real completion there are no options to set

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir -p designs out/disc
touch menu.psd OTHER.PSD notes.txt movie.mp4 disc.iso holiday.kdisc designs/a.psd

# complete LINE: prints the completions of LINE, sorted, on one line.
complete_line() {
  local line=$1 word
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  local -a parts
  read -ra parts <<<"$line"
  for word in "${parts[@]}"; do
    # Readline breaks words at ':' and '=' (COMP_WORDBREAKS) and keeps them as words.
    while [[ $word =~ ^([^:=]*)([:=])(.*)$ ]]; do
      [[ -n ${BASH_REMATCH[1]} ]] && COMP_WORDS+=("${BASH_REMATCH[1]}")
      COMP_WORDS+=("${BASH_REMATCH[2]}")
      word=${BASH_REMATCH[3]}
    done
    [[ -n $word ]] && COMP_WORDS+=("$word")
  done
  [[ $line == *" " || $line =~ [:=]$ ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local function=_kestrel
  [[ ${COMP_WORDS[0]} == kestrel-dvdcheck ]] && function=_kestrel_dvdcheck
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

failures=0
# line | expected completions (sorted, space-separated)
while IFS='|' read -r line expected; do
  [[ -z $line || $line == \#* ]] && continue
  line=${line%"${line##*[![:space:]]}"}   # the table's padding, not the line's own space
  line=${line%\\s}                          # a trailing \s marks a space before the cursor
  expected=$(xargs <<<"$expected")
  got=$(complete_line "$line")
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line' completes to '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
done <<'TABLE'
# commands and the designs to open (folders to reach them), not other files
kestrel \s                              | OTHER.PSD check designs disc dvd generate holiday.kdisc inspect menu.psd out
kestrel g                               | generate
kestrel --v                             | --version
# generate: DESIGN is a design, OUTDIR a folder
kestrel generate \s                     | OTHER.PSD designs menu.psd out
kestrel generate menu.psd \s            | designs out
kestrel generate menu.psd out/          | out/disc
kestrel generate -                      | --help --help-all --quiet
kestrel generate menu.psd out --q       | --quiet
kestrel check --                        | --help --help-all --json
kestrel inspect menu.psd \s             |
# the interactive run: the design, then the output folder
kestrel menu.psd \s                     | designs out
# dvd: pages, options, files for --title after '=', images for --iso, nothing for --text
kestrel dvd menu.psd --                 | --aspect --bake-normal --chapters --help --help-all --intro --iso --json --kit-only --medium --menu-audio --no-bake-normal --no-placeholder-titles --placeholder-titles --plan --play-all --quiet --save --subtitles --text --title
kestrel dvd holiday.kdisc --no-         | --no-bake-normal --no-placeholder-titles
# a disc project: built by dvd (its first word), opened by disc, written by --save
kestrel dvd \s                          | OTHER.PSD designs holiday.kdisc menu.psd out
kestrel dvd menu.psd \s                 | OTHER.PSD designs menu.psd out
kestrel dvd menu.psd out --save \s      | designs holiday.kdisc out
kestrel disc \s                         | designs holiday.kdisc out
kestrel disc --                         | --help
kestrel dvd menu.psd --title 1:1=mo     | movie.mp4
kestrel dvd menu.psd --title 1:1=       | OTHER.PSD designs disc.iso holiday.kdisc menu.psd movie.mp4 notes.txt out
kestrel dvd menu.psd --iso \s           | designs disc.iso out
kestrel dvd menu.psd --text \s          |
kestrel dvd menu.psd --play-all \s      |
kestrel dvd menu.psd --menu-audio all=mo | movie.mp4
kestrel dvd menu.psd --intro mo         | movie.mp4
kestrel dvd menu.psd --intro m.mp4 o    | out
kestrel dvd menu.psd --aspect \s        | 16:9 4:3
kestrel dvd menu.psd --aspect 1         | 16:9
kestrel dvd menu.psd --medium \s        | dvd5 dvd9
kestrel dvd --chapters m.mp4=1 menu.psd o | out
kestrel dvd --title 1:1=movie.mp4 d     | designs
kestrel-dvdcheck \s                     | designs disc.iso out
kestrel-dvdcheck out --                 | --display --help --help-all --json --list --play
kestrel-dvdcheck out --display \s        | 16:9 4:3
kestrel-dvdcheck out --display 1        | 16:9
TABLE

((failures == 0)) || exit 1
echo "bash completion: every case completes as expected"
