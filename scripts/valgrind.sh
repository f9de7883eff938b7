#!/usr/bin/env bash
# valgrind memcheck of `kestrel generate` on the example design:
#   scripts/valgrind.sh [BUILD_DIR] [DESIGN]
# BUILD_DIR defaults to build/ (the default preset; not a sanitizer build). DESIGN defaults to
# examples/sample-menu.psd, or to the hostile tests' small design when that is absent.
# Exit status 0 when memcheck finds no error and no leak that is definitely lost, 1 otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
design=${2:-$top/examples/sample-menu.psd}

command -v valgrind >/dev/null || { echo "valgrind.sh: valgrind is not installed" >&2; exit 1; }
[[ -x $build/bin/kestrel ]] || { echo "valgrind.sh: no $build/bin/kestrel; build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-valgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT
if [[ ! -f $design ]]; then
  [[ -x $build/bin/kestrel_small_design ]] || { echo "valgrind.sh: no $design" >&2; exit 1; }
  echo "valgrind.sh: $design is absent; using the small test design"
  design=$work/small-menu.psd
  "$build/bin/kestrel_small_design" "$design"
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
  --errors-for-leak-kinds=definite --track-origins=yes --num-callers=30 \
  --log-file="$work/memcheck.log" \
  "$build/bin/kestrel" generate --quiet "$design" "$work/out" || status=$?
grep -E "ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable" "$work/memcheck.log" || true
if ((status != 0)); then
  cat "$work/memcheck.log" >&2
  echo "valgrind.sh: kestrel generate ended with status $status under memcheck" >&2
  exit 1
fi
echo "valgrind.sh: memcheck clean: $(ls "$work/out" | wc -l) files written from $design"
