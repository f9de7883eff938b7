#!/usr/bin/env bash
# Builds the Debian package from the build tree, has lintian check it, unpacks it into a
# scratch root and runs the programs from there: `kestrel --version`, and `kestrel generate`
# on the example design, whose files must equal those of the build tree's kestrel.
#
#   package_test.sh SOURCE_DIR BINARY_DIR VERSION
set -uo pipefail
source_dir=$1
binary_dir=$2
version=$3
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
unset LD_LIBRARY_PATH

for tool in cpack:cmake dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev lintian:lintian man:man-db; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "SKIPPED: ${tool%%:*} is not installed (Debian package ${tool#*:}; scripts/setup.sh installs it)"
    exit 77
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- the package --------------------------------------------------------------------------
if ! cpack --config "$binary_dir/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1; then
  echo "FAIL: cpack could not build the package:"
  tail -n 30 "$scratch/cpack.log"
  exit 1
fi
debs=("$scratch"/package/kestrel_"$version"_*.deb)
deb=${debs[0]}
if [[ ! -f $deb ]]; then
  echo "FAIL: cpack wrote no kestrel_${version}_*.deb:"
  ls -l "$scratch/package"
  exit 1
fi

# --- lintian: no error and no warning; infos are shown --------------------------------------
# No tag is suppressed. The infos it gives are hardening-no-bindnow and
# hardening-no-fortify-functions (the project's compiler flags), binary-has-unneeded-section
# .comment (strip keeps the compiler's note) and a spelling-error-in-binary on a fragment of
# compiled code.
if ! lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1; then
  fail "lintian finds errors or warnings in $(basename "$deb"):"$'\n'"$(cat "$scratch/lintian.log")"
elif [[ -s $scratch/lintian.log ]]; then
  echo "lintian (accepted):"
  cat "$scratch/lintian.log"
fi

# --- the control fields ---------------------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == kestrel ]] || fail "Package is '$(field Package)', not kestrel"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
depends=$(field Depends)
for need in fonts-dejavu-core libqt6core6 libqt6widgets6 libdvdnav4 zlib1g libc6; do
  [[ ", $depends," == *", $need"[\ ,]* ]] || fail "Depends lacks $need: $depends"
done
recommends=$(field Recommends)
for tool in dvdauthor ffmpeg genisoimage; do
  [[ ", $recommends," == *", $tool,"* ]] || fail "Recommends lacks $tool: $recommends"
done

# --- unpacked into a scratch root -------------------------------------------------------------
root=$scratch/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x $deb"; exit 1; }
for file in usr/bin/kestrel usr/bin/kestrel-dvdcheck \
            usr/share/man/man1/kestrel.1.gz usr/share/man/man1/kestrel-dvdcheck.1.gz \
            usr/share/bash-completion/completions/kestrel \
            usr/share/bash-completion/completions/kestrel-dvdcheck \
            usr/share/applications/org.kestrel.Kestrel.desktop \
            usr/share/metainfo/org.kestrel.Kestrel.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/kestrel.png \
            usr/share/doc/kestrel/copyright usr/share/doc/kestrel/changelog.gz \
            usr/share/doc/kestrel/README.md usr/share/doc/kestrel/examples/sample-menu.psd; do
  [[ -e $root/$file ]] || fail "the package has no /$file"
done
# Every picture the README shows is in the package beside it.
while read -r picture; do
  [[ -e $root/usr/share/doc/kestrel/$picture ]] || fail "the README shows $picture, which the package lacks"
done < <(grep -o '](docs/[^)]*\.png)' "$root/usr/share/doc/kestrel/README.md" | sed 's/^](//; s/)$//')
warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/kestrel.1.gz" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "the installed kestrel.1.gz renders with warnings: $warnings"

installed=$root/usr/bin/kestrel
reported=$("$installed" --version 2>&1)
[[ $reported == "kestrel $version" ]] || fail "installed kestrel --version says '$reported'"
"$root/usr/bin/kestrel-dvdcheck" --help >/dev/null 2>&1 || fail "installed kestrel-dvdcheck --help fails"

design=$root/usr/share/doc/kestrel/examples/sample-menu.psd
if ! "$installed" generate --quiet "$design" "$scratch/installed" >"$scratch/generate.log" 2>&1; then
  fail "installed kestrel generate failed:"$'\n'"$(cat "$scratch/generate.log")"
elif ! "$binary_dir/bin/kestrel" generate --quiet "$source_dir/examples/sample-menu.psd" "$scratch/built" \
       >"$scratch/generate.log" 2>&1; then
  fail "the build tree's kestrel generate failed:"$'\n'"$(cat "$scratch/generate.log")"
else
  [[ -f $scratch/installed/GP1.txt ]] || fail "installed kestrel generate wrote no GP1.txt"
  diff -r "$scratch/built" "$scratch/installed" || fail "installed and built kestrel generate differ"
fi

# The authoring kit of a disc (no external tool runs): the dvd command and the text drawing,
# with whatever they load, from the package alone.
kit() {  # kit KESTREL DESIGN OUTDIR
  "$1" dvd --kit-only --placeholder-titles --text 1:main=Kestrel --quiet "$2" "$3" \
    >"$scratch/dvd.log" 2>&1 || fail "$1 dvd --kit-only failed:"$'\n'"$(cat "$scratch/dvd.log")"
}
kit "$installed" "$design" "$scratch/installed-disc"
kit "$binary_dir/bin/kestrel" "$source_dir/examples/sample-menu.psd" "$scratch/built-disc"
for picture in "$scratch"/built-disc/kit/*.png; do
  cmp -s "$picture" "$scratch/installed-disc/kit/${picture##*/}" ||
    fail "kit/${picture##*/} of the installed kestrel dvd differs from the build tree's"
done
diff -r "$scratch/built-disc/page1" "$scratch/installed-disc/page1" ||
  fail "page1/ of the installed kestrel dvd differs from the build tree's"

((failures == 0)) || exit 1
echo "package $(basename "$deb"): lintian clean, installs and runs"
