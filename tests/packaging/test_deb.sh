#!/usr/bin/env bash
# Builds the Debian package from the build folder with cpack (as `make deb` does from its own
# optimised build) and checks it: the name and version, the dependencies that dpkg-shlibdeps
# found beside the run-time plug-ins named by hand, the files, and no lintian error.
# Usage: test_deb.sh BUILD_DIR PROJECT_VERSION
set -uo pipefail

build=$1
version=$2
failures=0
checks=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check() { checks=$((checks + 1)); }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "0 passed, 1 failed"
    exit 1
fi
deb=$(ls "$tmp"/workshop_*.deb 2>/dev/null | head -1)
check
[ -n "$deb" ] || { fail "cpack made no workshop_*.deb: $(ls "$tmp")"; echo "0 passed, 1 failed"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
check
[ "$(field Package)" = workshop ] || fail "Package: $(field Package)"
check
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
check
[[ $(basename "$deb") == "workshop_${version}_$(dpkg --print-architecture).deb" ]] ||
    fail "file name $(basename "$deb")"
check
field Maintainer | grep -qE '^[^<]+ <[^@ ]+@[^> ]+>$' || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
# Found by dpkg-shlibdeps from the program's own links, and the plug-ins Qt loads at run time.
for package in libqt6core6 libqt6widgets6 libqt6sql6 libsodium23 libzip4 libxlsxwriter4 \
    libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n; do
    check
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# The description: a summary line, then the text in English and in Bulgarian.
description=$(field Description)
check
grep -q "Настолна програма" <<<"$description" || fail "no Bulgarian description"
check
grep -q "A desktop program" <<<"$description" || fail "no English description"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/workshop ./usr/share/applications/bg.brenvik.workshop.desktop \
    ./usr/share/metainfo/bg.brenvik.workshop.metainfo.xml ./usr/share/man/man1/workshop.1.gz \
    ./usr/share/doc/workshop/copyright ./usr/share/workshop/help/program.html \
    ./usr/share/workshop/templates/serv_order.html; do
    check
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

# The package may be passed on: its copyright file gives the GPL, version 3 or later.
check
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/workshop/copyright)
grep -qxF "License: GPL-3+" <<<"$copyright" || fail "the copyright file grants no licence"

if command -v lintian >/dev/null; then
    check
    lintian --fail-on error "$deb" >"$tmp/lintian.log" 2>&1 ||
        fail "lintian: $(grep -v 'root privileges' "$tmp/lintian.log")"
else
    check
    fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi

echo "$((checks - failures)) passed, $failures failed"
[ $failures -eq 0 ]
