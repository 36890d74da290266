#!/bin/bash
# Installs the build into a staging folder under a prefix with spaces and
# checks what a user of the installation gets:
# - every expected file is there, and nothing lands outside the program's
#   folders;
# - the binaries find their libraries relative to themselves (RUNPATH
#   $ORIGIN only) and name nothing of the build or source tree;
# - the installed voltstu and odctool work with the build and source trees
#   out of sight and the installation read-only (a mount namespace when the
#   machine allows one), writing only into the user's XDG folders;
# - a missing template and lesson folder, and an .odc file that is not a
#   lesson, give a clear message and no crash;
# - the desktop entry, the lesson file type, the metainfo, the icons and the
#   manual pages pass their validators when these are installed.
#
# usage: install_test.sh BUILD SOURCE EXPECTED BINDIR PKGLIBDIR PKGDATADIR DATADIR MANDIR
set -u
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd) expected=$3
bindir=$4 pkglibdir=$5 pkgdatadir=$6 datadir=$7 mandir=$8

work=$(mktemp -d /tmp/voltaria-install.XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
note() { echo "-- $*"; }

# --- Install ----------------------------------------------------------------
prefix="/opt/Voltaria per la scuola"
stage="$work/stage dir"
if ! DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: cmake --install"
    exit 1
fi
# The tree lies in the staging folder, not at the prefix it was installed
# for: running it from there shows that it finds itself wherever it is.
root="$stage$prefix"

listing() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
listing "$root" >"$work/installed.txt"
grep -v -e '^#' -e '^$' "$expected" | LC_ALL=C sort >"$work/expected.txt"
while read -r missing; do
    fail "not installed: $missing"
done < <(LC_ALL=C comm -23 "$work/expected.txt" "$work/installed.txt")
while read -r file; do
    case "$file" in
    "$bindir"/* | "$pkglibdir"/* | "$pkgdatadir"/* | "$datadir"/applications/* | \
        "$datadir"/mime/packages/* | "$datadir"/icons/hicolor/* | "$datadir"/metainfo/* | \
        "$datadir"/doc/voltaria/* | "$mandir"/*) ;;
    *) fail "installed outside the program's folders: $file" ;;
    esac
done <"$work/installed.txt"

# --- Binaries: relocatable, nothing of the build tree -----------------------
elf_count=0
while read -r file; do
    path="$root/$file"
    readelf -h "$path" >/dev/null 2>&1 || continue
    elf_count=$((elf_count + 1))
    for section in RPATH RUNPATH; do
        entries=$(readelf -d "$path" | sed -n "s/.*($section).*\[\(.*\)\]/\1/p")
        IFS=: read -r -a list <<<"$entries"
        for entry in "${list[@]}"; do
            case "$entry" in
            '$ORIGIN' | '$ORIGIN/'*) ;;
            *) fail "$file: $section entry $entry is not relative to the file" ;;
            esac
        done
    done
    ldd "$path" >"$work/ldd.txt" 2>&1
    if grep -q 'not found' "$work/ldd.txt"; then
        fail "$file: libraries not found: $(grep 'not found' "$work/ldd.txt" | tr -s ' \t' ' ')"
    fi
    if grep -qF -e "$build" -e "$source" "$work/ldd.txt"; then
        fail "$file: loads a library from the build or source tree"
    fi
done <"$work/installed.txt"
[ "$elf_count" -ge 12 ] || fail "only $elf_count programs and libraries installed"
while read -r file; do
    fail "names the build or source tree: $file"
done < <(grep -rlF -e "$build" -e "$source" "$root")

# --- The programs, run as a user who cannot write to the installation -------
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/tmp" "$work/out"
chmod 700 "$work/runtime"
user_env=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home"
    XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
    QT_QPA_PLATFORM=offscreen)
# A sanitizer build keeps its settings.
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -z "${!name:-}" ] || user_env+=("$name=${!name}")
done

# Runs a command with the build and source trees hidden under empty folders
# and the installation mounted read-only, in a private mount namespace.
sandbox() {
    unshare "${unshare_flags[@]}" bash -c '
        build=$1 source=$2 root=$3; shift 3
        mount -t tmpfs none "$build" && { [ ! -d "$source" ] || mount -t tmpfs none "$source"; } &&
            mount --bind "$root" "$root" && mount -o remount,bind,ro "$root" || exit 97
        [ ! -e "$build/CMakeCache.txt" ] || exit 98
        exec "$@"' _ "$build" "$source" "$root" "$@"
}
unshare_flags=()
if [ "$(id -u)" != 0 ]; then
    unshare_flags=(-r)
fi
unshare_flags+=(-m)
hidden=0
# VOLTARIA_INSTALL_TEST_NO_SANDBOX=1 tries the way without one.
if [ -z "${VOLTARIA_INSTALL_TEST_NO_SANDBOX:-}" ] && sandbox true 2>/dev/null; then
    hidden=1
    run() { sandbox "${user_env[@]}" "$@"; }
else
    # Without a mount namespace: the permissions make the installation
    # read-only, and the RUNPATH and ldd checks above stand for hiding the
    # build tree.
    note "no mount namespace here: the build tree stays visible"
    chmod -R a-w "$root"
    run() { "${user_env[@]}" "$@"; }
fi

# Runs a program; keeps its standard error and status.
check_run() {
    local name=$1
    shift
    (cd "$work/out" && run "$@") >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    if [ "$status" -ge 97 ] && [ "$status" -le 98 ]; then
        fail "$name: the sandbox could not be set up"
    elif [ "$status" -ge 128 ]; then
        fail "$name: ended by signal $((status - 128))"
        cat "$work/$name.err"
    fi
}

voltstu="$root/$bindir/voltstu"
odctool="$root/$bindir/odctool"
lessons="$root/$pkgdatadir/lessons"

# The template lesson, found in the data folder of the installation.
check_run template "$voltstu" --screenshot "template page.png"
[ "$status" = 0 ] || fail "voltstu --screenshot on the template: status $status: $(cat "$work/template.err")"
[ -s "$work/out/template page.png" ] || fail "voltstu --screenshot wrote no picture"
if grep -q NEW_CIRC "$work/template.err"; then
    fail "the installed program does not find its template: $(cat "$work/template.err")"
fi
[ -f "$work/config/Ohmlab/VLS/VOLTSTU.ini" ] || fail "the settings were not written to XDG_CONFIG_HOME"

check_run running "$voltstu" --screenshot ohm.png --run "$lessons/ohm.odc"
[ "$status" = 0 ] && [ -s "$work/out/ohm.png" ] ||
    fail "voltstu --screenshot --run ohm.odc: status $status: $(cat "$work/running.err")"

# The teacher's window starts from the installation on a class folder.
mkdir -p "$work/out/classe"
check_run teacher "$root/$bindir/voltteacher" --class-dir classe --screenshot teacher.png
[ "$status" = 0 ] && [ -s "$work/out/teacher.png" ] ||
    fail "voltteacher --screenshot: status $status: $(cat "$work/teacher.err")"

check_run odctool "$odctool" run "$lessons/ohm.odc"
[ "$status" = 0 ] || fail "odctool run ohm.odc: status $status: $(cat "$work/odctool.err")"
grep -q ' V' "$work/odctool.out" || fail "odctool run printed no readings: $(head -5 "$work/odctool.out")"
# render runs in the tool's widgets module, found in the library folder.
check_run odctool-render "$odctool" render "$lessons/ohm.odc" -o ohm-render.png
[ "$status" = 0 ] && [ -s "$work/out/ohm-render.png" ] ||
    fail "odctool render ohm.odc: status $status: $(cat "$work/odctool-render.err")"

# No display at all: the command line is answered before the program
# looks for one, and a start that needs one says so instead of aborting.
no_display=(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$voltstu")
check_run help "${no_display[@]}" --help
[ "$status" = 0 ] && grep -q -- '--screenshot FILE' "$work/help.out" ||
    fail "voltstu --help without a display: status $status: $(cat "$work/help.err")"
check_run version "${no_display[@]}" --version
[ "$status" = 0 ] && grep -qE '^voltstu \(Voltaria\) [0-9]+\.[0-9]+' "$work/version.out" ||
    fail "voltstu --version without a display: status $status: $(cat "$work/version.out")"
check_run wrong-option "${no_display[@]}" --colore
[ "$status" = 2 ] && grep -q -- '--colore' "$work/wrong-option.err" ||
    fail "voltstu --colore without a display: status $status"
check_run no-display "${no_display[@]}"
[ "$status" = 1 ] && grep -q 'QT_QPA_PLATFORM=offscreen' "$work/no-display.err" ||
    fail "voltstu without a display: status $status: $(cat "$work/no-display.err")"

# Nothing was written into the installation.
listing "$root" | cmp -s - "$work/installed.txt" || fail "the programs wrote into the installation"

# A copy without its template and lessons: the program names the missing
# file and still starts.
bare="$work/moved copy"
cp -a "$root" "$bare"
chmod -R u+w "$bare"
rm -rf "$bare/$pkgdatadir/NEW_CIRC.ODC" "$bare/$pkgdatadir/lessons"
check_run no-template "$bare/$bindir/voltstu" --screenshot bare.png
[ "$status" = 0 ] && [ -s "$work/out/bare.png" ] ||
    fail "voltstu without its template: status $status: $(cat "$work/no-template.err")"
grep -q 'NEW_CIRC.ODC' "$work/no-template.err" ||
    fail "voltstu without its template does not say which file is missing"
# Without its widgets module the tool still runs lessons, and render says
# which file is missing instead of failing obscurely.
rm -f "$bare/$pkglibdir/odctool_widgets.so"
check_run no-module "$bare/$bindir/odctool" render "$root/$pkgdatadir/lessons/ohm.odc" -o none.png
[ "$status" = 2 ] || fail "odctool render without its module: status $status"
grep -q 'odctool_widgets.so' "$work/no-module.err" ||
    fail "odctool render without its module does not name it: $(cat "$work/no-module.err")"
check_run no-module-run "$bare/$bindir/odctool" run "$root/$pkgdatadir/lessons/ohm.odc"
[ "$status" = 0 ] || fail "odctool run without the widgets module: status $status"

# An .odc file that is not a lesson (another kind of document with the
# same extension): a message, no crash, no picture.
printf 'PK\003\004mimetypeapplication/vnd.oasis.opendocument.chart' >"$work/out/chart.odc"
check_run not-lesson "$voltstu" --screenshot chart.png chart.odc
[ "$status" = 1 ] || fail "voltstu on a file that is not a lesson: status $status"
[ -s "$work/not-lesson.err" ] || fail "voltstu on a file that is not a lesson says nothing"
[ ! -e "$work/out/chart.png" ] || fail "voltstu took a picture of a file that is not a lesson"
check_run not-lesson-tool "$odctool" run chart.odc
[ "$status" = 2 ] || fail "odctool run on a file that is not a lesson: status $status"

# --- Desktop files and their validators -------------------------------------
share="$root/$datadir"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
for png in "$share"/icons/hicolor/*/*/*.png; do
    dir=$(basename "$(dirname "$(dirname "$png")")")
    [ "$(png_size "$png")" = "$dir" ] || fail "$png is $(png_size "$png"), not $dir"
done

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$share/applications/org.voltaria.Voltaria.desktop" ||
        fail "desktop-file-validate"
else
    note "desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --explain "$share/metainfo/org.voltaria.Voltaria.metainfo.xml" ||
        fail "appstreamcli validate"
else
    note "appstreamcli is not installed"
fi
if command -v man >/dev/null; then
    for page in "$root/$mandir"/man1/*.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page: $warnings"
    done
fi

# The lesson type in a private copy of the MIME database, beside the
# standard types (which give "*.odc" to another kind of document too).
if command -v update-mime-database >/dev/null && [ -f /usr/share/mime/packages/freedesktop.org.xml ]; then
    xdg="$work/xdg"
    mkdir -p "$xdg/mime/packages" "$xdg/applications"
    cp /usr/share/mime/packages/freedesktop.org.xml "$share"/mime/packages/*.xml "$xdg/mime/packages/"
    XDG_DATA_DIRS="$xdg" update-mime-database "$xdg/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
    [ ! -s "$work/mime.log" ] || fail "update-mime-database complains: $(cat "$work/mime.log")"
    grep -q '^application/x-voltaria-lesson:\*\.odc$' "$xdg/mime/globs" || fail "the glob *.odc is not registered"
    if command -v gio >/dev/null; then
        type_of() {
            env -i HOME="$work/home" XDG_DATA_HOME="$xdg" XDG_DATA_DIRS="$xdg" \
                gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'
        }
        [ "$(type_of "$lessons/ohm.odc")" = application/x-voltaria-lesson ] ||
            fail "a lesson is seen as $(type_of "$lessons/ohm.odc")"
        cp "$lessons/ohm.odc" "$work/out/LEZIONE.ODC"
        [ "$(type_of "$work/out/LEZIONE.ODC")" = application/x-voltaria-lesson ] ||
            fail "a lesson with an upper-case name is seen as $(type_of "$work/out/LEZIONE.ODC")"
        [ "$(type_of "$work/out/chart.odc")" != application/x-voltaria-lesson ] ||
            fail "a chart document is taken for a lesson"
        head -c 64 "$lessons/ohm.odc" >"$work/out/lesson-without-name"
        [ "$(type_of "$work/out/lesson-without-name")" = application/x-voltaria-lesson ] ||
            fail "the magic bytes do not recognise a lesson: $(type_of "$work/out/lesson-without-name")"
    fi
    if command -v update-desktop-database >/dev/null && command -v xdg-mime >/dev/null; then
        cp "$share/applications/org.voltaria.Voltaria.desktop" "$xdg/applications/"
        update-desktop-database "$xdg/applications"
        handler=$(env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
            XDG_DATA_HOME="$xdg" XDG_DATA_DIRS="$xdg" xdg-mime query default application/x-voltaria-lesson)
        [ "$handler" = org.voltaria.Voltaria.desktop ] || fail "the lesson type opens with '$handler'"
    fi
else
    note "update-mime-database is not installed"
fi

[ "$hidden" = 1 ] && note "the programs ran with the build and source trees hidden"
# VOLTARIA_INSTALL_TEST_PICTURES=DIR keeps the pictures the programs took.
if [ -n "${VOLTARIA_INSTALL_TEST_PICTURES:-}" ]; then
    cp "$work"/out/*.png "$VOLTARIA_INSTALL_TEST_PICTURES"/
fi
if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "installation checked: $(wc -l <"$work/installed.txt") files"
