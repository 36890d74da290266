# The Debian package, made by CPack from the install rules:
#
#   cmake --build build/ci && (cd build/ci && cpack -G DEB)
#
# or scripts/package, which also runs lintian. The package installs into
# /usr; its dependencies are computed from the binaries by dpkg-shlibdeps,
# plus what no binary names (the fonts the program draws with and Qt's
# platform plugins). dpkg's file triggers of desktop-file-utils,
# shared-mime-info and the icon theme register the menu entry, the lesson
# file type and the icons, so the package needs no maintainer scripts.
set(CPACK_PACKAGE_NAME voltaria)
set(CPACK_PACKAGE_VENDOR "Ohmlab")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of direct-current circuits for schools")
set(CPACK_PACKAGE_DESCRIPTION
  "Students build circuits from a component bar (wires, resistors, batteries,
lamps, switches, bells, fans, fuses and meters), start them and watch what
happens: lamps glow, fans turn, fuses blow, batteries run down and meters
move their needles. Currents and voltages come from a nodal analysis of the
circuit.

Work is organised in lessons (.odc files): pages of circuits with
explanations, tables of readings, graphs and buttons that lead to other
lessons. The package holds the simulator (voltstu), the lesson tool
(odctool), a command-line teacher (teacherpeer), the example lessons and
the lesson file type.")
set(CPACK_PACKAGE_CONTACT "Voltaria developers <voltaria@ohmlab.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME voltaria)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VOLTARIA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own libraries are private: dpkg-shlibdeps finds them through
# the binaries' RUNPATH ($ORIGIN) in the package tree and asks for nothing
# to provide them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/")
include(CPack)
