# What sanitizer builds need beyond their flags (CMakePresets.json: the
# "sanitize" and "fuzz" presets).

# UBSan's vptr check makes a module refer to the type information of every
# class it sees through a pointer. The widgets modules call the model
# library and odctool through virtual functions only, and that library
# shows nothing but its MEx entry points, so those references cannot be
# resolved when the module links with --no-undefined. The modules keep every
# other check; the library itself keeps the vptr check.
set(VOLTARIA_UBSAN OFF)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
  set(VOLTARIA_UBSAN ON)
endif()

function(voltaria_module_without_vptr_check target)
  if(VOLTARIA_UBSAN)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()

# clang links its address sanitizer runtime statically into programs, and a
# module linked with --no-undefined cannot refer to it: every binary takes
# the shared runtime instead, found beside the compiler.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
    OUTPUT_VARIABLE VOLTARIA_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(VOLTARIA_ASAN_RUNTIME_DIR "${VOLTARIA_ASAN_RUNTIME}" DIRECTORY)
  add_link_options(-shared-libasan "LINKER:-rpath,${VOLTARIA_ASAN_RUNTIME_DIR}")
endif()
