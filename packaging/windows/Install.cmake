# The Windows installed tree, flat as Windows programs are: the two programs and their libraries
# side by side (Windows finds a program's libraries beside it), the manual beside them where the
# Help menu looks. scripts/windows adds Qt's and the other libraries and makes the installer.
set(VESPERON_LIBS base_core base_ui base_report scrivel aidrune corvane)
install(TARGETS vesperon vesperon-cli ${VESPERON_LIBS} RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/bin/Vesperon.Pdf ${CMAKE_BINARY_DIR}/bin/Vesperon.html DESTINATION .)
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/manual DESTINATION . FILES_MATCHING PATTERN "*.png")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../copyright DESTINATION . RENAME COPYRIGHT.txt)

# The certificates' script font, which Windows has only with some office suites (its licence beside it).
install(FILES /usr/share/fonts/opentype/dancingscript/DancingScript-Regular.otf
              /usr/share/fonts/opentype/dancingscript/DancingScript-Bold.otf DESTINATION fonts)
install(FILES /usr/share/doc/fonts-dancingscript/copyright DESTINATION fonts RENAME DancingScript-COPYRIGHT.txt)
