# Builds the UI (npm, Vite) into the build tree and embeds it into a static library
# `quillo_ui_embedded` as a table of Brotli-compressed files. With QUILLO_BUILD_UI=OFF the table
# is empty (sanitizer and core-only builds serve no UI).

pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)

add_executable(quillo-embed ${CMAKE_SOURCE_DIR}/tools/embed/quillo_embed.cpp)
target_link_libraries(quillo-embed PRIVATE PkgConfig::BROTLI)
set_target_properties(quillo-embed PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

# The command names the UI's client is typed against, straight from the native table, and the
# rules the UI shares with the core (tools/embed/shared_rules.cpp).
add_executable(quillo-commands ${CMAKE_SOURCE_DIR}/tools/embed/list_commands.cpp
  ${CMAKE_SOURCE_DIR}/tools/embed/shared_rules.cpp)
target_link_libraries(quillo-commands PRIVATE quillo_dispatch)
set_target_properties(quillo-commands PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(UI_DIST ${CMAKE_BINARY_DIR}/ui-dist)
set(UI_COMMANDS_TS ${CMAKE_SOURCE_DIR}/ui/src/bridge/commands.gen.ts)
set(EMBED_ASM ${CMAKE_BINARY_DIR}/embedded_ui.S)
set(EMBED_TABLE ${CMAKE_BINARY_DIR}/embedded_ui_table.cpp)

# The build writes the module into the build tree only; the copy in ui/src is committed and the
# test `ui.commands_current` fails while the two differ. `ninja update-ui-commands` copies it.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ui-commands.stamp
  COMMAND quillo-commands --typescript ${CMAKE_BINARY_DIR}/commands.gen.ts
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/ui-commands.stamp
  DEPENDS quillo-commands
  COMMENT "Listing native commands for the UI client")
add_custom_target(update-ui-commands
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_BINARY_DIR}/commands.gen.ts ${UI_COMMANDS_TS}
  DEPENDS ${CMAKE_BINARY_DIR}/ui-commands.stamp
  COMMENT "Writing ui/src/bridge/commands.gen.ts")
add_test(NAME ui.commands_current
  COMMAND ${CMAKE_COMMAND} -DGENERATED=${CMAKE_BINARY_DIR}/commands.gen.ts -DCOMMITTED=${UI_COMMANDS_TS}
          -P ${CMAKE_SOURCE_DIR}/cmake/CompareGenerated.cmake)
set_tests_properties(ui.commands_current PROPERTIES LABELS generated)

if(QUILLO_BUILD_UI)
  find_program(NPM npm REQUIRED)
  file(GLOB_RECURSE UI_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/ui/src/*.ts ${CMAKE_SOURCE_DIR}/ui/src/*.tsx ${CMAKE_SOURCE_DIR}/ui/src/*.css
    ${CMAKE_SOURCE_DIR}/ui/public/*)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/ui.stamp
    COMMAND ${NPM} --prefix ${CMAKE_SOURCE_DIR}/ui exec -- tsc --noEmit -p ${CMAKE_SOURCE_DIR}/ui
    COMMAND ${NPM} --prefix ${CMAKE_SOURCE_DIR}/ui exec -- vite build ${CMAKE_SOURCE_DIR}/ui --outDir ${UI_DIST} --emptyOutDir --logLevel warn
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/ui.stamp
    DEPENDS ${UI_SOURCES} ${CMAKE_SOURCE_DIR}/ui/index.html ${CMAKE_SOURCE_DIR}/ui/vite.config.ts
            ${CMAKE_SOURCE_DIR}/ui/package-lock.json ${CMAKE_BINARY_DIR}/ui-commands.stamp
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/ui
    COMMENT "Building the UI")
  set(UI_STAMP ${CMAKE_BINARY_DIR}/ui.stamp)
else()
  file(MAKE_DIRECTORY ${UI_DIST})
  set(UI_STAMP ${CMAKE_BINARY_DIR}/ui-commands.stamp)
endif()

add_custom_command(
  OUTPUT ${EMBED_ASM} ${EMBED_TABLE}
  COMMAND quillo-embed ${UI_DIST} ${EMBED_ASM} ${EMBED_TABLE}
  DEPENDS quillo-embed ${UI_STAMP}
  COMMENT "Embedding the UI (Brotli)")

enable_language(ASM)
set_source_files_properties(${EMBED_ASM} PROPERTIES LANGUAGE ASM)
add_library(quillo_ui_embedded STATIC ${EMBED_ASM} ${EMBED_TABLE}
  ${CMAKE_SOURCE_DIR}/src/assets/embedded_files.cpp)
target_include_directories(quillo_ui_embedded PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quillo_ui_embedded PUBLIC PkgConfig::BROTLI)

if(QUILLO_BUILD_UI)
  add_executable(quillo_embedded_ui_tests ${CMAKE_SOURCE_DIR}/src/assets/embedded_files_test.cpp)
  target_link_libraries(quillo_embedded_ui_tests PRIVATE quillo_ui_embedded GTest::gtest GTest::gtest_main)
  gtest_discover_tests(quillo_embedded_ui_tests PROPERTIES LABELS ui-embed DISCOVERY_TIMEOUT 60)
endif()
