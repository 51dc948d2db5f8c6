#!/usr/bin/env bash
# Installs the build under a temporary prefix, then its desktop part through DESTDIR, and checks what a user gets:
# every file of the program folder with its mode, both programs running from bin/, and for each a valid desktop
# entry whose Exec and TryExec name the installed program and whose icon is installed.
#   install_test.sh BUILD_DIR PROGRAM_FOLDER INSTALL_DIR
set -euo pipefail
build=$1 bin=$2 dir=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
    echo "install_test: $*" >&2
    exit 1
}

listing() { (cd "$1" && find . \( -type f -o -type l \) -printf '%P %s %m\n' | LC_ALL=C sort); }

# root: where the files land; prefix: what the entries must name.
check_entries() {
    local root=$1 prefix=$2
    for p in fluxara dialmark; do
        local entry=$root/share/applications/$p.desktop
        [ -f "$entry" ] || fail "no desktop entry $entry"
        grep -qx "Exec=\"$prefix/$dir/$p\".*" "$entry" || fail "$entry: Exec does not name $prefix/$dir/$p: $(grep ^Exec= "$entry")"
        grep -qx "TryExec=$prefix/$dir/$p" "$entry" || fail "$entry: TryExec does not name $prefix/$dir/$p"
        grep -qx "Icon=$p" "$entry" || fail "$entry: Icon is not $p"
        grep -q '^Name=.' "$entry" || fail "$entry: no Name"
        grep -q '@' "$entry" && fail "$entry: a placeholder was left: $(grep @ "$entry")"
        [ -s "$root/share/icons/hicolor/scalable/apps/$p.svg" ] || fail "no icon for $p"
        [ "$(readlink "$root/bin/$p")" = "../$dir/$p" ] || fail "$root/bin/$p does not lead to the program folder"
        if command -v desktop-file-validate >/dev/null; then
            desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
        else
            echo "install_test: desktop-file-validate is not installed (desktop-file-utils); entries checked by hand"
        fi
    done
    check_mime_types "$root"
}

# Every recording type Fluxara's entry offers is defined by the installed package, by its extension in either case.
check_mime_types() {
    local root=$1 entry=$1/share/applications/fluxara.desktop package=$1/share/mime/packages/fluxara.xml
    [ -s "$package" ] || fail "no MIME package $package"
    local types
    types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' ')
    [ -n "$types" ] || fail "$entry: no MimeType"
    for t in $types; do
        grep -q "<mime-type type=\"$t\">" "$package" || fail "$package does not define $t"
    done
    command -v update-mime-database >/dev/null || {
        echo "install_test: update-mime-database is not installed (shared-mime-info); MIME globs not checked"
        return
    }
    local db=$tmp/mime-db
    rm -rf "$db" && mkdir -p "$db/packages" && cp "$package" "$db/packages/"
    update-mime-database "$db" >/dev/null 2>&1 || fail "update-mime-database refuses $package"
    for ext in std j4t j4d eve j4i ggm j4m; do
        grep -qx "application/x-fluxara-$ext:\*\.$ext" "$db/globs" || fail "$package: *.$ext has no type"
        [[ " $types " == *" application/x-fluxara-$ext "* ]] || fail "$entry does not offer *.$ext"
    done
}

cmake --install "$build" --prefix "$tmp/p" >"$tmp/log" || { cat "$tmp/log"; fail "cmake --install failed"; }
folder=$tmp/p/$dir
for p in fluxara dialmark; do
    [ -x "$bin/$p" ] || fail "$p is not built in $bin"
done
diff <(listing "$bin") <(listing "$folder") >"$tmp/diff" || { cat "$tmp/diff"; fail "the installed program folder differs from $bin"; }
check_entries "$tmp/p" "$tmp/p"
# From bin/, through the link: the libraries beside the program are found where it is installed.
"$tmp/p/bin/fluxara" --version | grep -q '^Fluxara ' || fail "the installed fluxara does not run"
"$tmp/p/bin/dialmark" --help | grep -q '^Usage: dialmark' || fail "the installed dialmark does not run"

# A package build: everything under DESTDIR, the entries naming the final prefix.
final=/opt/fluxara-install-test-$$
DESTDIR=$tmp/stage cmake --install "$build" --prefix "$final" --component desktop >"$tmp/log" ||
    { cat "$tmp/log"; fail "cmake --install with DESTDIR failed"; }
check_entries "$tmp/stage$final" "$final"
[ ! -e "$final" ] || fail "the DESTDIR install wrote to $final itself"
echo "install_test: ok"
