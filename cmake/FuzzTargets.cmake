# libFuzzer targets, built by the normal build and run briefly by CTest (label `fuzz`).
#
# The project builds with gcc, which has no libFuzzer. So the fuzz targets are built in a small
# sub-build of this same tree with clang (`build/fuzz`, an ExternalProject configured with
# QUILLO_FUZZ_BUILD=ON and QUILLO_CORE_ONLY=ON), every source instrumented with
# -fsanitize=fuzzer-no-link,address,undefined; only the fuzz targets and what they link are
# compiled there. Each target is run from a copy of its committed seeds (tests/fuzz/<name>/) for
# QUILLO_FUZZ_SECONDS; a crash, leak or sanitizer report fails the test and leaves the input in
# the test's work folder (build/fuzz-work/<name>/).
#
# Adding a target is one line beside the code it exercises, plus a seed folder:
#   quillo_fuzz_target(<name> <source> LIBS <libraries>...)
# declares `fuzz_<name>` (LLVMFuzzerTestOneInput in <source>) and the test `fuzz.<name>`.

option(QUILLO_FUZZ "Build the libFuzzer targets with clang (when it can) and run them in the tests" ON)
set(QUILLO_FUZZ_SECONDS 20 CACHE STRING "How long each fuzz test runs")
set(QUILLO_FUZZ_JOBS 2 CACHE STRING "Parallel jobs of the fuzz sub-build")
set(QUILLO_FUZZ_BUILD OFF CACHE BOOL "This tree is the clang sub-build of the fuzz targets")
mark_as_advanced(QUILLO_FUZZ_BUILD)

set(QUILLO_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)

if(QUILLO_FUZZ_BUILD)
  add_compile_options(${QUILLO_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined)
elseif(QUILLO_FUZZ AND NOT QUILLO_SANITIZE)
  # Fuzzing needs clang with its libFuzzer runtime (Debian: clang, libclang-rt-14-dev).
  find_program(QUILLO_FUZZ_CLANG NAMES clang++ clang++-14)
  find_program(QUILLO_FUZZ_CLANG_C NAMES clang clang-14)
  if(QUILLO_FUZZ_CLANG AND QUILLO_FUZZ_CLANG_C AND NOT DEFINED CACHE{QUILLO_FUZZ_WORKS})
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz_probe)
    file(WRITE ${probe}.cpp "#include <cstddef>\n#include <cstdint>\n"
         "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
    execute_process(COMMAND ${QUILLO_FUZZ_CLANG} -fsanitize=fuzzer,address,undefined ${probe}.cpp
                            -o ${probe} RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
    if(probe_result EQUAL 0)
      set(QUILLO_FUZZ_WORKS ON CACHE INTERNAL "clang builds libFuzzer targets")
    else()
      set(QUILLO_FUZZ_WORKS OFF CACHE INTERNAL "clang builds libFuzzer targets")
    endif()
  endif()
  if(NOT QUILLO_FUZZ_WORKS)
    message(STATUS "Fuzz targets: off (no clang++ with -fsanitize=fuzzer)")
  endif()
endif()

set(QUILLO_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz)

# quillo_fuzz_target(<name> <source> LIBS <libraries>...)
function(quillo_fuzz_target name source)
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "LIBS")
  if(QUILLO_FUZZ_BUILD)
    add_executable(fuzz_${name} ${source})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(QUILLO_FUZZ_WORKS)
    set_property(GLOBAL APPEND PROPERTY QUILLO_FUZZ_TARGETS fuzz_${name})
    set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/${name})
    if(NOT IS_DIRECTORY ${seeds})
      message(FATAL_ERROR "quillo_fuzz_target(${name}): no seeds in tests/fuzz/${name}/")
    endif()
    add_test(NAME fuzz.${name}
             COMMAND ${CMAKE_SOURCE_DIR}/cmake/run_fuzz.sh ${QUILLO_FUZZ_DIR}/bin/fuzz_${name}
                     ${seeds} ${CMAKE_BINARY_DIR}/fuzz-work/${name} ${QUILLO_FUZZ_SECONDS})
    math(EXPR limit "${QUILLO_FUZZ_SECONDS} + 60")
    # The drawing libraries keep process-wide caches until exit; the leak checker is told so.
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${limit} ENVIRONMENT
                         "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp")
  endif()
endfunction()

# Called once after every directory has declared its targets: the clang sub-build of them all.
function(quillo_fuzz_build)
  get_property(targets GLOBAL PROPERTY QUILLO_FUZZ_TARGETS)
  if(NOT targets)
    return()
  endif()
  include(ExternalProject)
  ExternalProject_Add(quillo_fuzz
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${QUILLO_FUZZ_DIR}
    CMAKE_GENERATOR Ninja
    # -O1 and line tables only: quick to build, and findings still name their lines.
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only"
               "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only"
               -DCMAKE_CXX_COMPILER=${QUILLO_FUZZ_CLANG} -DCMAKE_C_COMPILER=${QUILLO_FUZZ_CLANG_C}
               -DQUILLO_FUZZ_BUILD=ON -DQUILLO_CORE_ONLY=ON -DQUILLO_BUILD_UI=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${QUILLO_FUZZ_DIR} -j ${QUILLO_FUZZ_JOBS} --target ${targets}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    # Started once the native test programs are built, so the two builds seldom overlap.
    DEPENDS quillo_core_tests quillo_dispatch_tests)
endfunction()
