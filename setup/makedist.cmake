# Stages the product and writes the setup media (run by the dist target).
# In: BIN (the build's bin folder), OUT, GCAB, CABSPLIT, TEMPLATES, SOURCE.
set(stage ${OUT}/stage)
set(media ${OUT}/media)
file(REMOVE_RECURSE ${stage} ${media})
file(MAKE_DIRECTORY ${stage}/UNINST ${stage}/lessons ${media})

# The setup program travels with the libraries it needs, on the media and in
# the installation's UNINST folder (the launcher copies that folder).
set(setup_libs libvoltplatform.so libvoltplatform_qt.so libvoltcommon.so)

file(GLOB libs RELATIVE ${BIN} ${BIN}/libvolt*.so ${BIN}/ARTLIB_*.so)
foreach(f voltstu purger NEW_CIRC.ODC ${libs})
  file(COPY ${BIN}/${f} DESTINATION ${stage})
endforeach()
foreach(f vsetup ${setup_libs})
  file(COPY ${BIN}/${f} DESTINATION ${stage}/UNINST)
  file(COPY ${BIN}/${f} DESTINATION ${media})
endforeach()
# The lesson type and the icons, as the Linux packaging describes them: the
# setup program installs them from here.
foreach(pair
    "packaging/org.voltaria.Voltaria.xml|share/org.voltaria.Voltaria.xml"
    "simulator/res/art/voltaria.svg|share/icons/org.voltaria.Voltaria.svg"
    "packaging/icons/application-x-voltaria-lesson.svg|share/icons/application-x-voltaria-lesson.svg")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  if(EXISTS ${SOURCE}/${from})
    configure_file(${SOURCE}/${from} ${stage}/${to} COPYONLY)
  endif()
endforeach()
file(GLOB lessons RELATIVE ${BIN}/lessons ${BIN}/lessons/*.odc)
foreach(f ${lessons})
  file(COPY ${BIN}/lessons/${f} DESTINATION ${stage}/lessons)
endforeach()

# "name,size" lines of a CopyFiles section, names with "\".
function(copy_lines root names out)
  set(text "")
  foreach(n ${names})
    file(SIZE ${root}/${n} size)
    string(REPLACE "/" "\\" stored "${n}")
    string(APPEND text "${stored},${size}\n")
  endforeach()
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The simulator: one cabinet made by gcab.
file(GLOB_RECURSE root_files RELATIVE ${stage} ${stage}/*)
list(FILTER root_files EXCLUDE REGEX "^lessons/")
list(SORT root_files)
execute_process(COMMAND ${GCAB} -c -z ${media}/VOLTSTU.CAB ${root_files}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gcab failed (${rc})")
endif()
copy_lines(${stage} "${root_files}" FILES)
configure_file(${TEMPLATES}/voltstu.inf.in ${media}/voltstu.inf @ONLY)

# The lessons: a set of two cabinets on two disks, written by cabsplit.
list(SORT lessons)
execute_process(COMMAND ${CABSPLIT} --from ${stage}/lessons
                        ${media}/LEZIONI1.CAB:VOLTARIA1 ${media}/LEZIONI2.CAB:VOLTARIA2
                        -- ${lessons}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cabsplit failed (${rc})")
endif()
copy_lines(${stage}/lessons "${lessons}" FILES)
configure_file(${TEMPLATES}/lezioni.inf.in ${media}/lezioni.inf @ONLY)

configure_file(${TEMPLATES}/vsetup.inf ${media}/vsetup.inf COPYONLY)
message(STATUS "Setup media: ${media}")
