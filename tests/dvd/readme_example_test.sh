#!/bin/bash
# Runs the commands of README.md's "Making a disc" example as a user types them, from the top
# of a fresh copy (the example design and this build's programs, nothing made yet), and checks
# that each succeeds and the disc and its image are there.
# Usage: readme_example_test.sh SOURCE_DIR BINARY_DIR
set -u
source_dir=$1
binary_dir=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/examples" "$scratch/build"
cp "$source_dir/examples/sample-menu.psd" "$scratch/examples/"
ln -s "$binary_dir/bin" "$scratch/build/bin"
ln -s "$binary_dir/lib" "$scratch/build/lib"

# The indented block after the line that introduces an example, up to its first blank line.
example() {
    awk -v start="$1" '
        index($0, start) == 1 { found = 1; next }
        found && started && /^$/ { exit }
        found && /^    / { started = 1; print substr($0, 5) }
    ' "$source_dir/README.md"
}
cd "$scratch" || exit 1
mkdir -p out
for introduction in "The example design as a two-page disc" "A film in two languages with subtitles" \
    "Menus that sound and behave like a finished disc"; do
    commands=$(example "$introduction")
    if [ -z "$commands" ]; then
        echo "README.md: the example \"$introduction\" was not found" >&2
        exit 1
    fi
    echo "$commands"
    if ! bash -e -c "$commands"; then
        echo "the README's example \"$introduction\" failed" >&2
        exit 1
    fi
done
for made in out/disc/VIDEO_TS/VIDEO_TS.IFO out/disc.iso out/languages/VIDEO_TS/VIDEO_TS.IFO \
    out/menus/VIDEO_TS/VIDEO_TS.IFO; do
    if [ ! -s "$made" ]; then
        echo "the README's example did not make $made" >&2
        exit 1
    fi
done
