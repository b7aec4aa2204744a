# What `cmake --install` lays out and `cpack -G DEB` packages: the command line (`quillo`),
# the programs it starts (`quillo-compare` for comparisons of other files than plain texts,
# `quillo-app`, the desktop app with the UI embedded in it), quillo-bridge, the
# desktop entry, the icon in the hicolor theme, the AppStream metadata and the man page.
# The package's dependencies come from the binaries themselves (dpkg-shlibdeps).
include(GNUInstallDirs)

# src/cli/main.cpp looks for the programs it starts in bin/../lib/quillo/.
set(QUILLO_APP_DIR lib/quillo)
install(TARGETS quillo quillo-bridge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quillo-app quillo-compare RUNTIME DESTINATION ${QUILLO_APP_DIR})

set(QUILLO_DATA ${CMAKE_SOURCE_DIR}/data)
set(QUILLO_DATA_OUT ${CMAKE_BINARY_DIR}/data)
set(QUILLO_APP_ID com.quillo.app)

configure_file(${QUILLO_DATA}/${QUILLO_APP_ID}.metainfo.xml
               ${QUILLO_DATA_OUT}/${QUILLO_APP_ID}.metainfo.xml @ONLY)
configure_file(${QUILLO_DATA}/quillo.1 ${QUILLO_DATA_OUT}/quillo.1 @ONLY)
install(FILES ${QUILLO_DATA}/${QUILLO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUILLO_DATA_OUT}/${QUILLO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QUILLO_DATA}/${QUILLO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The man page, compressed as Debian keeps them (-n: no name or time stamp in the file).
add_custom_command(OUTPUT ${QUILLO_DATA_OUT}/quillo.1.gz
                   COMMAND gzip -9n -c ${QUILLO_DATA_OUT}/quillo.1 > ${QUILLO_DATA_OUT}/quillo.1.gz
                   DEPENDS ${QUILLO_DATA_OUT}/quillo.1 VERBATIM)
set(QUILLO_DATA_FILES ${QUILLO_DATA_OUT}/quillo.1.gz)
install(FILES ${QUILLO_DATA_OUT}/quillo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon drawn at the theme's usual fixed sizes from the one committed SVG.
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(size 16 24 32 48 64 128 256 512)
    set(png ${QUILLO_DATA_OUT}/icons/${size}x${size}/${QUILLO_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLO_DATA_OUT}/icons/${size}x${size}
                       COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QUILLO_DATA}/${QUILLO_APP_ID}.svg
                       DEPENDS ${QUILLO_DATA}/${QUILLO_APP_ID}.svg VERBATIM)
    list(APPEND QUILLO_DATA_FILES ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (package librsvg2-bin): the icon is installed as SVG only")
endif()
add_custom_target(quillo-data ALL DEPENDS ${QUILLO_DATA_FILES})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillo")
set(CPACK_PACKAGE_CONTACT "Quillo developers <dev@quillo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare two to five versions of a document")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Quillo · 织痕 puts versions of a text, Markdown or source file, Word document, PDF,\n"
       "workbook or picture side by side, shows every change and exports the review as a\n"
       "Markdown or HTML report. `quillo compare` does the same without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time rather than linked: CJK glyphs, PDF character maps, the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, poppler-data, xdg-utils")
include(CPack)
