#!/bin/bash
# The README's disc project: its command, run as a user types it from the top of a fresh copy
# (with stand-ins for the films the README's earlier examples make, and --kit-only for --plan,
# so that no film is read; the menus' sound is a real one, whose length --kit-only reads),
# saves exactly the project the README shows.
# Usage: readme_project_test.sh SOURCE_DIR BINARY_DIR
set -u
source_dir=$1
binary_dir=$2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/examples" "$scratch/build" "$scratch/out"
cp "$source_dir/examples/sample-menu.psd" "$scratch/examples/"
ln -s "$binary_dir/bin" "$scratch/build/bin"
ln -s "$binary_dir/lib" "$scratch/build/lib"
cd "$scratch" || exit 1
for film in languages.mkv trailer.mp4 fractal.mp4 logo.mp4; do
    echo "a stand-in" >"out/$film"
done
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=330:duration=1" -ac 2 out/theme.flac || exit 1
printf '1\n00:00:01,000 --> 00:00:04,000\nHola\n' >out/es.srt

# The indented block after the line that begins with $1, up to its first blank line.
block() {
    awk -v start="$1" '
        index($0, start) == 1 { found = 1; next }
        found && started && /^$/ { exit }
        found && /^    / { started = 1; print substr($0, 5) }
    ' "$source_dir/README.md"
}
command=$(block "(\`--plan\` stops before anything is converted")
shown=$(block "\`summer.kdisc\`, which")
if [ -z "$command" ] || [ -z "$shown" ]; then
    echo "README.md: the disc project's command or its project was not found" >&2
    exit 1
fi
case $command in
*--plan*--save*) ;;
*)
    echo "README.md: the project's command does not end in --plan --save" >&2
    exit 1
    ;;
esac
command=${command/--plan/--kit-only --quiet}
echo "$command"
if ! bash -e -c "$command"; then
    echo "the README's project command failed" >&2
    exit 1
fi
if ! diff -u <(printf '%s\n' "$shown") summer.kdisc; then
    echo "README.md shows another project than its command saves (above: - the README, + the saved file)" >&2
    exit 1
fi
echo "the README's project is the one its command saves"
