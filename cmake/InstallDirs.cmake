# Where an installation puts things, following GNUInstallDirs:
#
#   <bindir>                      voltstu, odctool
#   <libdir>/voltaria             the program's own shared libraries and the
#                                 picture libraries (private: no other program
#                                 links them)
#   <datadir>/voltaria            NEW_CIRC.ODC and lessons/
#   <datadir>/applications, mime, icons, metainfo, <mandir>/man1
#
# The programs find the rest relative to themselves (RUNPATH $ORIGIN and
# voltaria/platform/installdirs.h), so an installation works from any prefix
# and can be moved as a whole.
include(GNUInstallDirs)

set(VOLTARIA_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/voltaria)
set(VOLTARIA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/voltaria)

file(RELATIVE_PATH VOLTARIA_PROGRAM_TO_LIBS
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/voltaria)
file(RELATIVE_PATH VOLTARIA_PROGRAM_TO_DATA
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/voltaria)

# Programs look for their libraries in the private folder, libraries beside
# themselves. Nothing of the build tree stays in an installed binary.
set(VOLTARIA_PROGRAM_RPATH "$ORIGIN/${VOLTARIA_PROGRAM_TO_LIBS}")
set(VOLTARIA_LIBRARY_RPATH "$ORIGIN")

# voltaria_install_programs(target...): into <bindir>.
function(voltaria_install_programs)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${VOLTARIA_PROGRAM_RPATH}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
endfunction()

# voltaria_install_libraries(target...): shared libraries and plugins into
# the private library folder.
function(voltaria_install_libraries)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${VOLTARIA_LIBRARY_RPATH}")
    install(TARGETS ${target}
      LIBRARY DESTINATION ${VOLTARIA_INSTALL_LIBDIR}
      RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
endfunction()
