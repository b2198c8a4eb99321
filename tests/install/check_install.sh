#!/usr/bin/env bash
# Installs the build into a scratch folder, as a package would, and checks what
# lands where: the file list, the launcher and the AppStream data as the
# desktop tools see them, the icon sizes, the changelog, and the installed
# program running.
#
#   check_install.sh BUILD_DIR SOURCE_DIR VERSION WITH_SERVER(0|1) WITH_WEB_VIEW(0|1)
set -euo pipefail
build=$1 source=$2 version=$3 with_server=$4 with_web_view=$5
id=org.quillomatic.Quillomatic
sizes=(16 22 32 48 64 128)

fail() {
  echo "check_install: $*" >&2
  exit 1
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr

expected=(
  bin/quillomatic
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/man/man1/quillomatic.1.gz
  share/doc/quillomatic/copyright
  share/doc/quillomatic/changelog.gz
  share/icons/hicolor/scalable/apps/quillomatic.svg
)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/quillomatic.png")
done
for file in "$source"/translations/messages_*.prop; do
  expected+=("share/quillomatic/translations/${file##*/}")
done
for folder in docs samples; do
  [[ -d $source/$folder ]] || continue
  while IFS= read -r file; do
    expected+=("share/quillomatic/$folder/$file")
  done < <(cd "$source/$folder" && find . -type f ! -name CMakeLists.txt ! -name 'readme-*' -printf '%P\n')
done
if [[ $with_server == 1 ]]; then
  expected+=(bin/quillomatic-server share/man/man1/quillomatic-server.1.gz
             lib/systemd/system/quillomatic-server.service
             lib/sysusers.d/quillomatic-server.conf lib/tmpfiles.d/quillomatic-server.conf)
fi
if [[ $with_web_view == 1 ]]; then
  expected+=(lib/quillomatic/webengine-view.so)
fi

diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort) ||
  fail "the installed files differ from the list (<: missing, >: not expected)"

desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry not valid"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
  fail "AppStream data not valid: appstreamcli validate $root/share/metainfo/$id.metainfo.xml"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$id.metainfo.xml" ||
  fail "the AppStream data has no release $version"

zcat "$root/share/doc/quillomatic/changelog.gz" | head -1 | grep -q "^quillomatic ($version) " ||
  fail "the changelog does not begin with version $version"
zcat "$root/share/man/man1/quillomatic.1.gz" | grep -q '^\.TH QUILLOMATIC 1' || fail "the man page is not readable"

for size in "${sizes[@]}"; do
  file -b "$root/share/icons/hicolor/${size}x${size}/apps/quillomatic.png" |
    grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not $size pixels square"
done

[[ $("$root/bin/quillomatic" --version) == "Quillomatic ver.$version" ]] ||
  fail "the installed program does not answer --version"
"$root/bin/quillomatic" --help | grep -q '^Usage: quillomatic' ||
  fail "the installed program does not answer --help"

if [[ $with_server == 1 ]]; then
  unit=$root/lib/systemd/system/quillomatic-server.service
  grep -q '^ExecStart=/usr/bin/quillomatic-server ' "$unit" || fail "the service does not run the installed server"
  if command -v systemd-analyze >/dev/null; then
    # Checked with the staged program standing in for /usr/bin's.
    sed "s|/usr/bin/quillomatic-server|$root/bin/quillomatic-server|" "$unit" >"$stage/quillomatic-server.service"
    systemd-analyze verify --man=no "$stage/quillomatic-server.service" ||
      fail "systemd-analyze finds fault with the service"
  fi
  "$root/bin/quillomatic-server" --help | grep -q -- '--backup FILE' ||
    fail "the installed server does not answer --help"
fi
