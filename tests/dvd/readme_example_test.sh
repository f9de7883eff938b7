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

# The indented block after the line that introduces the example, up to its first blank line.
commands=$(awk '
    /^The example design as a two-page disc/ { found = 1; next }
    found && started && /^$/ { exit }
    found && /^    / { started = 1; print substr($0, 5) }
' "$source_dir/README.md")
if [ -z "$commands" ]; then
    echo "README.md: the example of Making a disc was not found" >&2
    exit 1
fi
echo "$commands"
cd "$scratch" || exit 1
if ! bash -e -c "$commands"; then
    echo "the README's example failed" >&2
    exit 1
fi
for made in out/disc/VIDEO_TS/VIDEO_TS.IFO out/disc.iso; do
    if [ ! -s "$made" ]; then
        echo "the README's example did not make $made" >&2
        exit 1
    fi
done
