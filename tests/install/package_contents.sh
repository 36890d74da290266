#!/bin/bash
# Checks a Debian package of Voltaria: its file list holds the programs, the
# libraries, the lessons, the desktop entry, the lesson file type, the icons
# and the manual pages, everything under /usr; its dependencies come from the
# binaries and name what no binary does.
#
# usage: package_contents.sh voltaria_VERSION_ARCH.deb
set -u
deb=$1
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|') ||
    { echo "FAIL: $deb cannot be read"; exit 1; }
has() {
    grep -qE "^$1\$" <<<"$contents" || fail "the package holds no $2 ($1)"
}
libdir='/usr/lib(/[a-z0-9_]+-linux-[a-z0-9_]+)?/voltaria'
has /usr/bin/voltstu "simulator"
has /usr/bin/odctool "lesson tool"
has /usr/bin/teacherpeer "teacher stand-in"
has /usr/bin/voltteacher "teacher's window"
for lib in libvoltmdls.so libvoltcommon.so libvoltplatform.so libvoltplatform_gui.so \
    libvoltplatform_qt.so libvoltcircuit.so libvoltlesson.so libvoltlessonwnd.so libvoltclassroom.so \
    voltmdls_widgets.so odctool_widgets.so ARTLIB_46.so ARTLIB_68.so ARTLIB_71.so; do
    has "$libdir/$lib" "library"
done
has /usr/share/voltaria/NEW_CIRC.ODC "template lesson"
has /usr/share/voltaria/lessons/indice.odc "example lessons"
has /usr/share/applications/org.voltaria.Voltaria.desktop "desktop entry"
has /usr/share/mime/packages/org.voltaria.Voltaria.xml "lesson file type"
has /usr/share/metainfo/org.voltaria.Voltaria.metainfo.xml "AppStream metainfo"
has /usr/share/icons/hicolor/scalable/apps/org.voltaria.Voltaria.svg "application icon"
has /usr/share/icons/hicolor/48x48/apps/org.voltaria.Voltaria.png "application icon at 48"
has /usr/share/icons/hicolor/scalable/mimetypes/application-x-voltaria-lesson.svg "lesson icon"
has /usr/share/man/man1/voltstu.1.gz "manual page of voltstu"
has /usr/share/man/man1/odctool.1.gz "manual page of odctool"
has /usr/share/man/man1/teacherpeer.1.gz "manual page of teacherpeer"
has /usr/share/man/man1/voltteacher.1.gz "manual page of voltteacher"
has /usr/share/doc/voltaria/copyright "copyright file"
has /usr/share/doc/voltaria/lesson-json.md.gz "authoring reference of lessons"
has /usr/share/doc/voltaria/lessons/indice.json.gz "JSON sources of the example lessons"
while read -r path; do
    case "$path" in
    /usr/* | / | /usr/ | '') ;;
    *) fail "installs outside /usr: $path" ;;
    esac
done <<<"$contents"

depends=$(dpkg-deb --field "$deb" Depends)
for dep in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6svg6 fonts-dejavu-core qt6-qpa-plugins; do
    sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends" | grep -qxF "$dep" ||
        fail "Depends does not name $dep: $depends"
done
grep -q voltaria <<<"$depends" && fail "Depends names the package's own libraries: $depends"
[ "$(dpkg-deb --field "$deb" Package)" = voltaria ] || fail "the package is not called voltaria"

if [ "$failures" -gt 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "package checked: $(wc -l <<<"$contents") entries; Depends: $depends"
