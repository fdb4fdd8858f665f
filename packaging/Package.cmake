# Install rules and the Debian package (scripts/package): the two programs in bin, the shared
# libraries in a private folder the programs find through their RUNPATH, the desktop entry, icons,
# metainfo, the manual and the man pages. Windows has its own layout (windows/Install.cmake).

# The icon: one drawing, rendered to the usual sizes at build time.
set(ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/vesperon.svg)
set(ICON_SIZES 16 24 32 48 64 128 256)
set(ICON_PNGS)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(size ${ICON_SIZES})
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/vesperon.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${ICON_SVG}
      DEPENDS ${ICON_SVG} VERBATIM)
    list(APPEND ICON_PNGS ${png})
  endforeach()
  add_custom_target(icons ALL DEPENDS ${ICON_PNGS})
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/Install.cmake)
  return()
endif()
include(GNUInstallDirs)
set(VESPERON_LIBDIR ${CMAKE_INSTALL_LIBDIR}/vesperon)
set(VESPERON_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vesperon)
set(VESPERON_LIBS base_core base_ui base_report scrivel aidrune corvane)

# Built programs keep finding the libraries in build/bin; installed ones look beside themselves.
set_target_properties(vesperon vesperon-cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${VESPERON_LIBDIR}")
set_target_properties(${VESPERON_LIBS} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS vesperon vesperon-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${VESPERON_LIBS} LIBRARY DESTINATION ${VESPERON_LIBDIR} NAMELINK_SKIP)

foreach(size ${ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/vesperon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps OPTIONAL)
endforeach()
install(FILES ${ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/vesperon.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_LIST_DIR}/vesperon.metainfo.xml.in ${CMAKE_BINARY_DIR}/packaging/org.vesperon.Vesperon.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/org.vesperon.Vesperon.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages, compressed as Debian wants them.
foreach(page vesperon vesperon-cli)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${page}.1.in ${CMAKE_BINARY_DIR}/packaging/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz
    COMMAND gzip -n -9 -c ${CMAKE_BINARY_DIR}/packaging/${page}.1 > ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/packaging/${page}.1)
  list(APPEND MAN_PAGES ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${MAN_PAGES})
install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The manual: the Help menu and the help viewer look for it here when the program is installed.
install(FILES ${CMAKE_BINARY_DIR}/bin/Vesperon.Pdf ${CMAKE_BINARY_DIR}/bin/Vesperon.html DESTINATION ${VESPERON_DOCDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/manual DESTINATION ${VESPERON_DOCDIR} FILES_MATCHING PATTERN "*.png")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/copyright COPYONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${VESPERON_DOCDIR})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E echo "vesperon (${PROJECT_VERSION}) stable; urgency=medium" > ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${CMAKE_COMMAND} -E echo "" >> ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${CMAKE_COMMAND} -E echo "  * Release ${PROJECT_VERSION}." >> ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${CMAKE_COMMAND} -E echo "" >> ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND ${CMAKE_COMMAND} -E echo " -- Vesperon developers <developers@vesperon.org>  Sun, 13 Dec 2026 00:00:00 +0000" >> ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND gzip -n -9 -f ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${VESPERON_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesperon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vesperon developers <developers@vesperon.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "parish administration")
set(CPACK_PACKAGE_DESCRIPTION "Vesperon keeps the registers of one church parish, its books
and salaries, greetings and letters, and prints its reports to the screen, a
printer, PDF or text. vesperon-cli does the same work from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# The reports and the manual draw with these fonts; dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, fonts-dancingscript")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
