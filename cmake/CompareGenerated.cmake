# cmake -DGENERATED=<built file> -DCOMMITTED=<file in the source tree> -P CompareGenerated.cmake
# Fails while the committed copy of a generated file differs from what the build generates.
foreach(file GENERATED COMMITTED)
  if(NOT EXISTS "${${file}}")
    message(FATAL_ERROR "missing: ${${file}}")
  endif()
endforeach()
file(READ "${GENERATED}" generated)
file(READ "${COMMITTED}" committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${COMMITTED} differs from what the build generates (${GENERATED}).\n"
                      "Run `ninja -C <build> update-ui-commands` and commit the file.")
endif()
