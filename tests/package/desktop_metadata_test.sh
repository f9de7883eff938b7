#!/usr/bin/env bash
# The desktop entry and the AppStream metadata pass their validators, without the network.
#
#   desktop_metadata_test.sh SOURCE_DIR
set -uo pipefail
packaging=$1/packaging

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "SKIPPED: ${tool%%:*} is not installed (Debian package ${tool#*:}; scripts/setup.sh installs it)"
    exit 77
  fi
done

failures=0
# desktop-file-validate prints nothing for a valid entry, also when it only has hints.
output=$(desktop-file-validate "$packaging/org.kestrel.Kestrel.desktop" 2>&1)
if [[ $? -ne 0 || -n $output ]]; then
  echo "FAIL: desktop-file-validate org.kestrel.Kestrel.desktop:"$'\n'"$output"
  failures=$((failures + 1))
fi
# --strict: errors, warnings and infos all fail; only pedantic hints pass.
if ! appstreamcli validate --no-net --strict --explain "$packaging/org.kestrel.Kestrel.metainfo.xml"; then
  echo "FAIL: appstreamcli validate org.kestrel.Kestrel.metainfo.xml"
  failures=$((failures + 1))
fi
# The shared MIME info of the disc project: valid for update-mime-database, which then knows
# *.kdisc by its type.
if command -v update-mime-database >/dev/null; then
  data=$(mktemp -d)
  mime=$data/mime
  mkdir -p "$mime/packages"
  cp "$packaging/org.kestrel.Kestrel.xml" "$mime/packages/"
  # In XDG_DATA_DIRS, so that it does not remark that the folder is not searched.
  if ! output=$(XDG_DATA_DIRS=$data update-mime-database "$mime" 2>&1) || [[ -n $output ]] ||
    ! grep -q '^application/x-kestrel-disc:\*\.kdisc$' "$mime/globs"; then
    echo "FAIL: update-mime-database with org.kestrel.Kestrel.xml:"$'\n'"$output"
    failures=$((failures + 1))
  fi
  rm -rf "$data"
else
  echo "update-mime-database is not installed (Debian package shared-mime-info): the MIME info is not checked"
fi
((failures == 0)) || exit 1
echo "desktop entry, AppStream metadata and MIME info: valid"
