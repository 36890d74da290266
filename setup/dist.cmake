# The setup media: `cmake --build --preset default --target dist` stages the
# product and writes build/<preset>/dist/media: the setup program with its
# INF, the option INFs and the cabinets (see docs/setup.md).
add_executable(cabsplit tools/cabsplit.cpp tools/cabwriter.cpp)
target_include_directories(cabsplit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)

find_program(GCAB_PROGRAM gcab)
if(GCAB_PROGRAM)
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND}
            -DBIN=${CMAKE_BINARY_DIR}/bin
            -DOUT=${CMAKE_BINARY_DIR}/dist
            -DGCAB=${GCAB_PROGRAM}
            -DCABSPLIT=$<TARGET_FILE:cabsplit>
            -DTEMPLATES=${CMAKE_CURRENT_SOURCE_DIR}/media
            -DSOURCE=${PROJECT_SOURCE_DIR}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/makedist.cmake
    DEPENDS voltstu vsetup purger cabsplit lessons
    COMMENT "Writing the setup media into ${CMAKE_BINARY_DIR}/dist/media"
    VERBATIM)
else()
  add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E echo "dist needs gcab (apt-get install gcab)"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()
