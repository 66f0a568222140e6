#!/usr/bin/env bash
# Installs the built program into a temporary prefix as `make install` would and checks what a
# Debian system needs from it: every file in its place, a valid menu entry and AppStream
# metadata, icons of the sizes their folders claim, a manual page that names the same options
# as `--help`, and an installed program that starts and reads its installed files.
# Usage: test_install.sh BUILD_DIR PROJECT_VERSION
set -uo pipefail

build=$1
version=$2
app_id=bg.brenvik.workshop
failures=0
checks=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
check() { checks=$((checks + 1)); }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr

if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    echo "0 passed, 1 failed"
    exit 1
fi

# Every file in its place, and nothing else (no library, header or test of the build).
share=$prefix/share
expected=(
    "bin/workshop"
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$app_id.svg"
    "share/man/man1/workshop.1.gz"
    "share/doc/workshop/copyright"
    "share/doc/workshop/changelog.gz"
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for template in serv_order.html ready_card.html serv_order.txt ready_card.txt dog_kons.html \
    salecontract.html; do
    expected+=("share/workshop/templates/$template")
done
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for page in "$source_dir"/help/*.html; do
    expected+=("share/workshop/help/$(basename "$page")")
done
for file in "${expected[@]}"; do
    check
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done
expected_list=$(printf '%s\n' "${expected[@]}")
while IFS= read -r file; do
    check
    # Not a pipe: grep -q stops at its match, and under pipefail printf's broken pipe would fail.
    grep -qxF "$file" <<<"$expected_list" || fail "installed but not expected: $file"
done < <(cd "$prefix" && find . -type f | sed 's|^\./||')
check
[ -x "$prefix/bin/workshop" ] || fail "the program is not executable"

# Icons: a PNG is as large as the folder it lies in says.
for size in 16 22 24 32 48 64 128 256; do
    check
    png=$share/icons/hicolor/${size}x${size}/apps/$app_id.png
    file -b "$png" | grep -q "PNG image data, $size x $size," ||
        fail "$png is not a ${size}x${size} PNG: $(file -b "$png")"
done

# The menu entry and the metadata pass their validators.
check
desktop=$share/applications/$app_id.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] ||
    fail "desktop-file-validate: $out"
check
out=$(appstreamcli validate --no-net --pedantic "$share/metainfo/$app_id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"
# The entry starts the installed program and shows the installed icon; the metadata launches
# that entry.
check
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line names no installed program"
check
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$app_id" ] || fail "Icon= is not $app_id"
check
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$share/metainfo/$app_id.metainfo.xml" || fail "the metadata does not launch $app_id.desktop"

# The version is the same everywhere: the program, the metadata's newest release, the
# package's changelog.
check
out=$("$prefix/bin/workshop" --version 2>&1)
status=$?
[ $status -eq 0 ] || fail "workshop --version exited with $status: $out"
first_line=$(head -1 <<<"$out")
[[ $first_line =~ ^workshop\ [0-9]+\.[0-9]{2}$ ]] || fail "workshop --version said: $out"
program_version=${first_line#workshop }
# The licence is stated alike by the program, the package's copyright and the metadata.
check
grep -qF "GPL-3.0-or-later" <<<"$out" || fail "workshop --version states no licence: $out"
check
grep -qxF "License: GPL-3+" "$share/doc/workshop/copyright" ||
    fail "the copyright file states no GPL-3+ licence"
check
grep -qF "<project_license>GPL-3.0-or-later</project_license>" \
    "$share/metainfo/$app_id.metainfo.xml" || fail "the metadata states no project licence"
check
awk -v a="$version" -v b="$program_version" 'BEGIN { exit !(a + 0 == b + 0) }' ||
    fail "the program says version $program_version, the build $version"
check
release=$(grep -o '<release version="[^"]*"' "$share/metainfo/$app_id.metainfo.xml" | head -1)
[ "$release" = "<release version=\"$version\"" ] ||
    fail "the newest release in the metadata is $release, not $version"
check
changelog=$(zcat "$share/doc/workshop/changelog.gz" | head -1)
[[ $changelog == "workshop ($version) "* ]] || fail "the changelog begins: $changelog"

# The manual page renders without a warning and names exactly the options of --help.
manpage=$share/man/man1/workshop.1.gz
check
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
help_options=$("$prefix/bin/workshop" --help | grep -E '^  -' |
    grep -oE '(^|[ ,])-{1,2}[a-z][a-z-]*' | tr -d ' ,' | sort -u)
man_options=$(zcat "$manpage" | sed -n '/^\.SH ОПЦИИ/,/^\.SH /p' | grep -E '^\.B' |
    sed 's/\\-/-/g' | grep -oE '(^|[ "])-{1,2}[a-z][a-z-]*' | tr -d ' "' | sort -u)
check
[ -n "$help_options" ] || fail "--help lists no option"
check
[ "$help_options" = "$man_options" ] ||
    fail "--help and the manual page differ:$(diff <(echo "$help_options") <(echo "$man_options") | sed 's/^/ /')"
# Every option the program accepts is in its help.
for option in --database --create-database --version -v --help -h; do
    check
    grep -qxF -- "$option" <<<"$help_options" || fail "--help does not list $option"
done

# The installed program puts its installed templates beside a new database (a changed
# installed template shows that it reads those, not the copies built into it).
check
echo "<!-- installed copy -->" >>"$share/workshop/templates/serv_order.html"
mkdir "$tmp/data"
out=$("$prefix/bin/workshop" --create-database "$tmp/data/Drumvel.mdz" 2>&1) ||
    fail "workshop --create-database: $out"
grep -q "installed copy" "$tmp/data/serv_order.html" 2>/dev/null ||
    fail "the new database did not get the installed template"

echo "$((checks - failures)) passed, $failures failed"
[ $failures -eq 0 ]
